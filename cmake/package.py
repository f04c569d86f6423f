#!/usr/bin/env python3
"""Makes the release package of a built boast, with its SHA-256 file and its build record beside
it.

The build is installed into a staging folder with `cmake --install` and written out as a .tar.gz
or a .zip whose bytes depend on nothing but what was installed, the commit the sources are of,
and one date. A .zip also gets README.txt, its reader's guide, made here from a template since
it names the commit, which only the package knows. The texts named by --crlf get CR LF line
ends, and no other byte of theirs changes. What an archiver (CPack among them) would otherwise
take from the machine it runs on is fixed here: entries are in name order, not the order the
file system lists them in; the owner is 0:0 with no names; folders and programs have mode 0755,
other files 0644; and every time stamp is that one date. The date is SOURCE_DATE_EPOCH where it
is set, else the time of the commit. The programs themselves carry no link time
(cmake/Linking.cmake).

Each program staged (each executable file) is read from its own file (program_file.py): one
that needs libraries beyond those of every system of its kind, or that carries a symbol table
where the build type strips it, is not packaged. Any failure leaves no package, and no earlier
one of the same name either.

The package names its commit as git's own archives do: the .tar.gz in a pax global header, as
`git get-tar-commit-id` reads it, the .zip as its archive comment, as `unzip -z` shows it. The
commit is git's where the sources are a checkout of their own, or the one that `git archive`
wrote into cmake/source_commit.txt (export-subst) where they were exported; sources that are
neither carry no commit, and need SOURCE_DATE_EPOCH for their date.

The build record (NAME.buildinfo) is plain text, one "Field: value" a line: the package, its
SHA-256, its commit, its date, how boast was linked, and the versions of the compiler, CMake and
Python that made it, so that whoever rebuilds it knows which tools give the same bytes.

Each file is written under a temporary name and renamed into place, so that neither a package
nor its SHA-256 file nor its record is ever seen half written. The SHA-256 file is in the form
that `sha256sum -c` reads.
"""

import argparse
import calendar
import gzip
import hashlib
import os
import platform
import re
import stat
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True  # so that importing leaves no __pycache__ in the sources
import program_file  # beside this file

# A zip's times are MS-DOS dates, which begin in 1980.
ZIP_EARLIEST = calendar.timegm((1980, 1, 1, 0, 0, 0))
# Filled in by git archive; in a checkout it keeps its placeholder.
EXPORTED_COMMIT_FILE = os.path.join("cmake", "source_commit.txt")
EXPORTED_COMMIT = re.compile(r"^([0-9a-f]{40}|[0-9a-f]{64}) ([0-9]+)$")


def git_commit(source_dir):
    """The last commit's id and committer time, or None where the sources are no git checkout
    of their own (a tarball unpacked inside someone's home folder under git, say). Warns when
    the tracked files differ from that commit."""
    def git(*args):
        return subprocess.run(["git", "-C", source_dir, *args], capture_output=True, text=True,
                              check=True).stdout.strip()
    try:
        if not os.path.samefile(git("rev-parse", "--show-toplevel"), source_dir):
            return None
        commit, committed = git("log", "-1", "--format=%H %ct").split()
        if git("status", "--porcelain", "--untracked-files=no"):
            print(f"package: warning: the sources differ from commit {commit}, which the "
                  "package names", file=sys.stderr)
        return commit, int(committed)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return None


def exported_commit(source_dir):
    """The commit id and time that git archive wrote into the sources, or None."""
    try:
        with open(os.path.join(source_dir, EXPORTED_COMMIT_FILE), encoding="ascii") as exported:
            match = EXPORTED_COMMIT.match(exported.read().strip())
    except (OSError, UnicodeDecodeError):
        return None
    return (match.group(1), int(match.group(2))) if match else None


def package_origin(source_dir):
    """The commit id (or None), the seconds since 1970 for every time in the package, and
    where that date came from."""
    commit, committed = git_commit(source_dir) or exported_commit(source_dir) or (None, None)
    chosen = os.environ.get("SOURCE_DATE_EPOCH")
    if chosen is not None:
        if not chosen.isdigit():
            sys.exit("package: SOURCE_DATE_EPOCH must be a whole number of seconds, "
                     f"not {chosen!r}")
        return commit, int(chosen), "SOURCE_DATE_EPOCH"
    if commit is None:
        sys.exit("package: these sources are neither a git checkout nor exported by git archive, "
                 "so they have no commit to date the package by; set SOURCE_DATE_EPOCH")
    return commit, committed, "the commit"


class Entry:
    """A folder or a regular file of the staged package, by its name in the archive."""

    def __init__(self, name, path):
        mode = os.lstat(path).st_mode
        if not (stat.S_ISDIR(mode) or stat.S_ISREG(mode)):
            sys.exit(f"package: {path} is neither a folder nor a regular file")
        self.name = name
        self.path = path
        self.is_dir = stat.S_ISDIR(mode)
        self.mode = 0o755 if self.is_dir or mode & 0o111 else 0o644


def staged_entries(stage, top):
    """Every folder and file under stage/top, top included, in the order of their names."""
    entries = []
    for folder, _, files in os.walk(os.path.join(stage, top)):
        for path in [folder] + [os.path.join(folder, name) for name in files]:
            entries.append(Entry(os.path.relpath(path, stage).replace(os.sep, "/"), path))
    return sorted(entries, key=lambda entry: entry.name)


def write_tar_gz(out, entries, date, commit):
    # No file name and a zero time in the gzip header; the tar in ustar headers, after a pax
    # global header with the commit where there is one.
    comment = {"comment": commit} if commit else {}
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0) as compressed, \
            tarfile.open(fileobj=compressed, mode="w", format=tarfile.PAX_FORMAT,
                         pax_headers=comment) as tar:
        for entry in entries:
            info = tarfile.TarInfo(entry.name)
            info.mode = entry.mode
            info.mtime = date
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if entry.is_dir:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(entry.path)
                with open(entry.path, "rb") as content:
                    tar.addfile(info, content)


def write_zip(out, entries, date, commit):
    date_time = time.gmtime(max(date, ZIP_EARLIEST))[:6]
    with zipfile.ZipFile(out, "w") as archive:
        if commit:
            archive.comment = commit.encode("ascii")
        for entry in entries:
            info = zipfile.ZipInfo(entry.name + "/" if entry.is_dir else entry.name, date_time)
            info.create_system = 3  # Unix, so that the modes below are read, on any machine
            if entry.is_dir:
                info.external_attr = (stat.S_IFDIR | entry.mode) << 16 | 0x10  # MS-DOS folder
                archive.writestr(info, b"")
            else:
                info.external_attr = (stat.S_IFREG | entry.mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(entry.path, "rb") as content:
                    archive.writestr(info, content.read(), compresslevel=9)


def check_programs(entries, config):
    """Exits, saying why, where a staged program is not one that a package may hold."""
    for entry in entries:
        if entry.is_dir or entry.mode != 0o755:
            continue
        try:
            problems = program_file.package_problems(program_file.read(entry.path), config)
        except ValueError as error:
            problems = [f"cannot be read for what it needs: {error}"]
        if problems:
            sys.exit(f"package: no package is made: {entry.name} {' and '.join(problems)}")


def write_readme_txt(template, folder, replacements):
    """README.txt from its template, in ASCII, with each @NAME@ replaced."""
    with open(template, encoding="ascii", newline="") as source:
        text = source.read()
    for name, value in replacements.items():
        text = text.replace(f"@{name}@", value)
    left = re.search(r"@[A-Z]+@", text)
    if left:
        sys.exit(f"package: {template} has {left.group()}, which nothing fills in")
    with open(os.path.join(folder, "README.txt"), "w", encoding="ascii", newline="") as out:
        out.write(text)


def give_crlf(folder, name):
    """Ends each line of the text folder/name in CR LF, so that every Notepad shows it as it was
    written, and changes no other byte."""
    path = os.path.join(folder, name)
    with open(path, "rb") as source:
        text = source.read()
    if b"\r" in text:
        sys.exit(f"package: {name} has a CR already, where its sources should keep LF line ends "
                 "(.gitattributes)")
    with open(path, "wb") as out:
        out.write(text.replace(b"\n", b"\r\n"))


def write_into_place(path, write):
    """Calls write with a file open for writing under a temporary name beside path, then gives
    the file its name, so that path is never seen half written."""
    folder, name = os.path.split(path)
    handle, temporary = tempfile.mkstemp(dir=folder or ".", prefix=f".{name}.")
    try:
        with os.fdopen(handle, "wb") as out:
            write(out)
        umask = os.umask(0)  # mkstemp's 0600 would not be what the user's umask allows
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def tool_version(command, fallback):
    """The first line of what command --version says, or fallback where it says nothing."""
    try:
        said = subprocess.run([command, "--version"], capture_output=True, text=True,
                              env={**os.environ, "LC_ALL": "C"}, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        said = ""
    return said.splitlines()[0].strip() if said.strip() else fallback


def build_record(archive, digest, commit, date, args):
    fields = {
        "Package": os.path.basename(archive),
        "SHA256": digest,
        "Commit": commit or "(none)",
        "SOURCE_DATE_EPOCH": str(date),
        "Linking": args.linking,
        "Compiler": tool_version(args.compiler, args.compiler_id),
        "CMake": tool_version(args.cmake, "(unknown)"),
        "Python": platform.python_version(),
    }
    return "".join(f"{name}: {value}\n" for name, value in fields.items()).encode("utf-8")


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as content:
        for block in iter(lambda: content.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True, help="the cmake that configured the build")
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--config", required=True, help="the build type to install")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--name", required=True, help="the package's name and its top folder")
    parser.add_argument("--format", required=True, choices=("tar.gz", "zip"))
    parser.add_argument("--readme-txt", help="the template of the README.txt that a .zip holds")
    parser.add_argument("--version", help="the version that README.txt names")
    parser.add_argument("--crlf", nargs="+", default=[], metavar="TEXT",
                        help="texts, by their names in the package's top folder, to give CR LF")
    parser.add_argument("--linking", required=True, help="how configure linked boast")
    parser.add_argument("--compiler", required=True, help="the C++ compiler that built boast")
    parser.add_argument("--compiler-id", required=True,
                        help="its name and version, for one that has no --version")
    args = parser.parse_args()
    if (args.format == "zip") != bool(args.readme_txt and args.version):
        parser.error("--readme-txt and --version go with --format zip, and only with it")

    archive = os.path.join(args.build_dir, f"{args.name}.{args.format}")
    record = os.path.join(args.build_dir, f"{args.name}.buildinfo")
    for stale in (archive, archive + ".sha256", record):
        if os.path.lexists(stale):
            os.unlink(stale)
    commit, date, source = package_origin(args.source_dir)
    with tempfile.TemporaryDirectory(dir=args.build_dir, prefix="package-") as stage:
        installed = subprocess.run([args.cmake, "--install", args.build_dir, "--config",
                                    args.config, "--prefix", os.path.join(stage, args.name)],
                                   stdout=subprocess.DEVNULL, check=False)
        if installed.returncode != 0:
            sys.exit("package: cmake --install failed; see above")
        if args.readme_txt:
            write_readme_txt(args.readme_txt, os.path.join(stage, args.name), {
                "VERSION": args.version,
                "PACKAGE": args.name,
                "COMMIT": commit or "(none: these sources name no commit)",
            })
        for text in args.crlf:
            give_crlf(os.path.join(stage, args.name), text)
        entries = staged_entries(stage, args.name)
        check_programs(entries, args.config)
        writer = write_tar_gz if args.format == "tar.gz" else write_zip
        write_into_place(archive, lambda out: writer(out, entries, date, commit))
    digest = sha256_of(archive)
    checksum = f"{digest}  {os.path.basename(archive)}\n".encode("ascii")
    write_into_place(archive + ".sha256", lambda out: out.write(checksum))
    built = build_record(archive, digest, commit, date, args)
    write_into_place(record, lambda out: out.write(built))
    when = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(date))
    print(f"package: {archive}, its .sha256 and {os.path.basename(record)}, of commit "
          f"{commit or '(none)'}, dated {when} from {source}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes the release packages of boast, each with its SHA-256 file and its build record beside
it: `program`, the package of a built boast; `source`, the package of its sources.

The build is installed into a staging folder with `cmake --install` and written out as a .tar.gz
or a .zip whose bytes depend on nothing but what was installed, the commit the sources are of,
and one date. Each gets its reader's text at its top (README in the .tar.gz, README.txt in the
.zip), made here from a template since it names the commit, which only the package knows. The
texts named by --crlf get CR LF line ends, and no other byte of theirs changes. What an archiver
(CPack among them) would otherwise take from the machine it runs on is fixed here: entries are
in name order, not the order the file system lists them in; the owner is 0:0 with no names;
folders and programs have mode 0755, other files 0644; and every time stamp is that one date.
The date is SOURCE_DATE_EPOCH where it is set, else the time of the commit. The programs
themselves carry no link time (cmake/Linking.cmake).

Each program staged (each executable file) is read with the toolchain's readelf (ELF) or objdump
(PE), which no Python module replaces: one that needs libraries beyond those of every system of
its kind, that is not what configure's way of linking claims (--program-form), or that carries
a symbol table where the build type strips it, is not packaged. This is the one check of
"standalone". Any failure leaves no package, and no earlier one of the same name either.

The package names its commit as git's own archives do: the .tar.gz in a pax global header, as
`git get-tar-commit-id` reads it, the .zip as its archive comment, as `unzip -z` shows it. The
commit is git's where the sources are a checkout of their own (a .git at their top), or the one
that `git archive` wrote into cmake/source_commit.txt (export-subst) where they were exported;
sources that are neither carry no commit, and need SOURCE_DATE_EPOCH for their date. Where git
refuses a checkout, its own words are shown and no package is made.

The source package is `git archive` of the checkout's commit (with git's defaults for line ends
and modes, whatever the user's configuration), which dates every file by the commit and names
it, gzip-compressed here with no file name and no time in the gzip header.

The build record (NAME.buildinfo) is plain text, one "Field: value" a line: the package, its
SHA-256, its commit, its date, how boast was linked, the versions of the compiler, CMake, Python
and git, and, as Debian's .buildinfo lists installed packages, the packages (by dpkg or rpm, with
their versions) of the library files linked into the program, of the linker and of the zlib that
compresses, so that whoever rebuilds it knows which tools give the same bytes.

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
import shutil
import sys
import tarfile
import tempfile
import time
import zipfile
import zlib

# What every system of the program's kind has: the C library on Linux (and the BSDs), KERNEL32
# and the C runtime on Windows.
SYSTEM_LIBRARIES = {
    "ELF": re.compile(r"(libc|libm)\.so\.[0-9]+|ld-linux(-[a-z0-9_-]+)?\.so\.[0-9]+"),
    "PE": re.compile(r"kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-crt-[a-z0-9-]+\.dll"),
}
# The build types whose programs are stripped as they are linked (cmake/Linking.cmake).
STRIPPED_CONFIGS = ("Release", "MinSizeRel")
# What the Linux tarball's README says that bin/boast needs, by the form that the package's check
# has made sure of.
NEEDS = {
    "static-pie": "bin/boast needs nothing but the Linux kernel: its C and C++ libraries are "
                  "linked into it.",
    "c-library": "bin/boast needs nothing but the C library: its C++ library is linked into it.",
    "pe-console": "boast.exe needs nothing but KERNEL32 and the C runtime that Windows ships.",
}
# A zip's times are MS-DOS dates, which begin in 1980.
ZIP_EARLIEST = calendar.timegm((1980, 1, 1, 0, 0, 0))
# Filled in by git archive; in a checkout it keeps its placeholder.
EXPORTED_COMMIT_FILE = os.path.join("cmake", "source_commit.txt")
EXPORTED_COMMIT = re.compile(r"^([0-9a-f]{40}|[0-9a-f]{64}) ([0-9]+)$")


def git_commit(git, source_dir):
    """The last commit's id and committer time where the sources are a git checkout of their
    own (a .git at their top), else None (exported sources, even inside someone else's
    checkout). Where git refuses the checkout ("dubious ownership", say), exits with git's own
    words: such sources have a commit, which no package may leave unnamed. Warns when the
    tracked files differ from that commit."""
    if not os.path.lexists(os.path.join(source_dir, ".git")):
        return None

    def run_git(*args):
        try:
            done = subprocess.run([git, "-C", source_dir, *args], capture_output=True,
                                  text=True, check=False)
        except OSError as error:
            sys.exit(f"package: no package is made: {source_dir} is a git checkout, and "
                     f"{git} cannot be run: {error}")
        if done.returncode != 0:
            sys.exit(f"package: no package is made: git refuses the checkout {source_dir}:\n"
                     f"{done.stderr.strip()}")
        return done.stdout.strip()

    commit, committed = run_git("log", "-1", "--format=%H %ct").split()
    if run_git("status", "--porcelain", "--untracked-files=no"):
        print(f"package: warning: the sources differ from commit {commit}, which the "
              "package names", file=sys.stderr)
    return commit, int(committed)


def exported_commit(source_dir):
    """The commit id and time that git archive wrote into the sources, or None."""
    try:
        with open(os.path.join(source_dir, EXPORTED_COMMIT_FILE), encoding="ascii") as exported:
            match = EXPORTED_COMMIT.match(exported.read().strip())
    except (OSError, UnicodeDecodeError):
        return None
    return (match.group(1), int(match.group(2))) if match else None


def package_origin(git, source_dir):
    """The commit id (or None), the seconds since 1970 for every time in the package, and
    where that date came from."""
    commit, committed = (git_commit(git, source_dir) or exported_commit(source_dir)
                         or (None, None))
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


def inspect(tool, path, *options):
    """What the toolchain's tool (readelf, objdump) says of the program at path."""
    try:
        done = subprocess.run([tool, *options, path], capture_output=True, text=True,
                              env={**os.environ, "LC_ALL": "C"}, check=False)
    except OSError as error:
        sys.exit(f"package: no package is made: {tool} cannot be run: {error}")
    if done.returncode != 0:
        sys.exit(f"package: no package is made: {tool} cannot read {path}:\n{done.stderr}")
    return done.stdout


def elf_problems(tool, path, form):
    """What keeps the ELF program at path out of a package, and whether it has a symbol table."""
    said = inspect(tool, path, "--file-header", "--program-headers", "--dynamic",
                   "--section-headers", "--wide")
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", said)
    problems = [f"needs {name}, which is not the C library" for name in needed
                if not SYSTEM_LIBRARIES["ELF"].fullmatch(name)]
    if form == "static-pie":
        kind = re.search(r"^\s*Type:\s+(\S+)", said, re.MULTILINE)
        if not kind or kind.group(1) != "DYN":
            problems.append("is not position-independent (ELF type "
                            f"{kind.group(1) if kind else 'unknown'}, not DYN)")
        if re.search(r"^\s*INTERP\s", said, re.MULTILINE):
            problems.append("asks for a program interpreter")
        problems += [f"loads {name}" for name in needed]
    symbols = re.search(r"^\s*\[\s*\d+\]\s+\S+\s+SYMTAB\s", said, re.MULTILINE)
    return problems, bool(symbols)


CONSOLE_CALLS_LEFT_ALONE = {"SetConsoleOutputCP", "SetConsoleCP", "GetConsoleOutputCP",
                            "GetConsoleCP", "SetConsoleCtrlHandler"}


def pe_imports(said):
    """The names imported from each DLL, by the DLL's name in lower case, as objdump -p lists
    them: a block that begins with "DLL Name:" and ends at a blank line."""
    imports = {}
    for block in said.split("\tDLL Name: ")[1:]:
        lines = block.split("\n\n")[0].splitlines()
        imports[lines[0].strip().lower()] = [line.split()[-1] for line in lines[2:] if line.split()]
    return imports


def pe_problems(tool, path):
    """What keeps the PE program at path out of a package, and whether it has a symbol table."""
    said = inspect(tool, path, "--private-headers", "--file-headers")
    found = {name: re.search(pattern, said, re.MULTILINE) for name, pattern in
             (("format", r"file format (\S+)"), ("magic", r"^Magic\s+(\S+)"),
              ("subsystem", r"^Subsystem\s+(\S+)"), ("flags", r"^architecture: .*\n(.*)"))}
    said_of = {name: match.group(1) if match else "none" for name, match in found.items()}
    problems = []
    if said_of["format"] != "pei-x86-64" or said_of["magic"] != "020b":
        problems.append(f"is not a PE32+ x86-64 program ({said_of['format']}, "
                        f"magic {said_of['magic']})")
    if said_of["subsystem"] != "00000003":
        problems.append(f"is not a console program (subsystem {said_of['subsystem']})")
    imports = pe_imports(said)
    problems += [f"needs {name}, which is not KERNEL32 or the C runtime" for name in imports
                 if not SYSTEM_LIBRARIES["PE"].fullmatch(name)]
    kernel32 = imports.get("kernel32.dll", [])
    if "Sleep" not in kernel32:
        problems.append("does not take Sleep from KERNEL32")
    # Its texts promise that it neither sets nor asks for the console's code page, and that
    # Ctrl-C and a closed window end it, as the console's own handler does.
    problems += [f"calls {name}, which its texts promise it does not" for name in kernel32
                 if name in CONSOLE_CALLS_LEFT_ALONE]
    return problems, "HAS_SYMS" in said_of["flags"]


def check_programs(entries, args):
    """Exits, saying why, where a staged program is not one that a package may hold: it must
    need nothing beyond the system, be what configure's way of linking (args.program_form)
    makes, and be stripped where the build type strips it."""
    for entry in entries:
        if entry.is_dir or entry.mode != 0o755:
            continue
        if args.program_form == "pe-console":
            problems, symbols = pe_problems(args.inspector, entry.path)
        else:
            problems, symbols = elf_problems(args.inspector, entry.path, args.program_form)
        if symbols and args.config in STRIPPED_CONFIGS:
            problems.append(f"carries a symbol table, where a {args.config} build is stripped")
        if problems:
            sys.exit(f"package: no package is made: {entry.name} {' and '.join(problems)}")


def write_text(template, path, replacements):
    """A text from its template, in ASCII, with each @NAME@ replaced."""
    with open(template, encoding="ascii", newline="") as source:
        text = source.read()
    for name, value in replacements.items():
        text = text.replace(f"@{name}@", value)
    left = re.search(r"@[A-Z_]+@", text)
    if left:
        sys.exit(f"package: {template} has {left.group()}, which nothing fills in")
    long = [number for number, line in enumerate(text.splitlines(), 1) if len(line) > 100]
    if long:
        sys.exit(f"package: {template}, filled in, has lines of over 100 columns: {long}")
    with open(path, "w", encoding="ascii", newline="") as out:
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


def run_for_output(*command):
    """What the command writes, stripped, or "" where it cannot be run or fails."""
    try:
        done = subprocess.run(command, capture_output=True, text=True, check=False,
                              env={**os.environ, "LC_ALL": "C"})
    except OSError:
        return ""
    return done.stdout.strip() if done.returncode == 0 else ""


def tool_version(command, fallback):
    """The first line of what command --version says, or fallback where it says nothing, and
    the package that holds the command."""
    said = run_for_output(command, "--version")
    path = command if os.path.isabs(command) else shutil.which(command)
    holder = system_package(path) if path else "(not found)"
    return f"{said.splitlines()[0].strip() if said else fallback}, of {holder}"


def system_package(path):
    """The installed package that holds the file at path, with its version, as dpkg or rpm
    names it (as Debian's .buildinfo lists them), or where it is, for a file of no package."""
    real = os.path.realpath(path)
    # Debian's merged /usr: the package may name the file by its path outside /usr.
    for candidate in dict.fromkeys([real, os.path.normpath(path), re.sub("^/usr/", "/", real)]):
        owner = run_for_output("dpkg-query", "--search", candidate)
        if owner:
            name = owner.splitlines()[0].split(": ")[0].split(", ")[0]
            version = run_for_output("dpkg-query", "--show", "--showformat=${Version}", name)
            return f"{name} (= {version})"
        owner = run_for_output("rpm", "--query", "--file", "--queryformat",
                               "%{NAME} (= %{VERSION}-%{RELEASE})", candidate)
        if owner:
            return owner.splitlines()[0]
    return f"{real} (in no package)"


def linked_in(compiler, files):
    """The packages of the library files linked into the program, as the compiler driver finds
    them: "package (= version) for libc.a, ..."."""
    by_package = {}
    for name in files:
        path = run_for_output(compiler, f"-print-file-name={name}")
        holder = system_package(path) if os.path.isabs(path) else "(not found)"
        by_package.setdefault(holder, []).append(name)
    return "; ".join(f"{holder} for {', '.join(names)}" for holder, names in by_package.items())


def linker(compiler):
    """The package of the linker that the compiler driver runs."""
    name = run_for_output(compiler, "-print-prog-name=ld")
    path = name if os.path.isabs(name) else shutil.which(name or "ld")
    return system_package(path) if path else "(not found)"


def compressor():
    """Python's zlib, which compresses every package: its version, and the package of the zlib
    library that this Python loaded (or of the module, where zlib is built into it)."""
    try:
        with open("/proc/self/maps", encoding="utf-8") as maps:  # Linux's list of what is loaded
            loaded = [line.split()[-1] for line in maps if "/libz.so" in line]
    except OSError:
        loaded = []
    library = loaded[0] if loaded else getattr(zlib, "__file__", sys.executable)
    return f"zlib {zlib.ZLIB_RUNTIME_VERSION} in Python, {system_package(library)}"


def program_record(args):
    """The fields of a program package's record, beside those of every package."""
    return {
        "Linking": args.linking,
        "Compiler": tool_version(args.compiler, args.compiler_id),
        "Linked-in": (linked_in(args.compiler, args.linked_in) if args.linked_in
                      else "(not known for this toolchain)"),
        "Linker": linker(args.compiler),
        "CMake": tool_version(args.cmake, "(unknown)"),
    }


def build_record(archive, digest, commit, date, fields, git):
    fields = {
        "Package": os.path.basename(archive),
        "SHA256": digest,
        "Commit": commit or "(none)",
        "SOURCE_DATE_EPOCH": str(date),
        **fields,
        "Compressor": compressor(),
        "Python": f"{platform.python_version()}, of {system_package(sys.executable)}",
        "Git": tool_version(git, "(not found)"),
    }
    return "".join(f"{name}: {value}\n" for name, value in fields.items()).encode("utf-8")


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as content:
        for block in iter(lambda: content.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def record_of(archive):
    return re.sub(r"\.(tar\.gz|zip)$", ".buildinfo", archive)


def remove_earlier(archive):
    """Removes an earlier package of this name, its SHA-256 file and its record, so that a
    failure from here on leaves none of them."""
    for stale in (archive, archive + ".sha256", record_of(archive)):
        if os.path.lexists(stale):
            os.unlink(stale)


def write_with_record(archive, write, commit, date, fields, git):
    """Writes the package by write, then its SHA-256 file and its record, each into place."""
    record = record_of(archive)
    write_into_place(archive, write)
    digest = sha256_of(archive)
    checksum = f"{digest}  {os.path.basename(archive)}\n".encode("ascii")
    write_into_place(archive + ".sha256", lambda out: out.write(checksum))
    built = build_record(archive, digest, commit, date, fields, git)
    write_into_place(record, lambda out: out.write(built))
    return record


def stage_program(args, stage, commit):
    """Installs the build into stage/NAME, adds its reader's text, gives the texts named by
    --crlf CR LF, checks the program, and returns the entries in the order of their names."""
    # cmake --install writes its list of what it put in place over the build tree's, which
    # would then name the stage, gone, and no longer a user's own install: it is put back.
    manifest = os.path.join(args.build_dir, "install_manifest.txt")
    kept = None
    if os.path.exists(manifest):
        with open(manifest, "rb") as listed:
            kept = listed.read()
    installed = subprocess.run([args.cmake, "--install", args.build_dir, "--config",
                                args.config, "--prefix", os.path.join(stage, args.name)],
                               stdout=subprocess.DEVNULL, check=False)
    if kept is None:
        os.unlink(manifest)
    else:
        with open(manifest, "wb") as listed:
            listed.write(kept)
    if installed.returncode != 0:
        sys.exit("package: cmake --install failed; see above")
    write_text(args.readme, os.path.join(stage, args.name, args.readme_name), {
        "VERSION": args.version,
        "PACKAGE": args.name,
        "SOURCE_PACKAGE": args.source_name,
        "COMMIT": commit or "(none: these sources name no commit)",
        "NEEDS": NEEDS[args.program_form],
    })
    for text in args.crlf:
        give_crlf(os.path.join(stage, args.name), text)
    entries = staged_entries(stage, args.name)
    check_programs(entries, args)
    return entries


def package_program(args):
    archive = os.path.join(args.build_dir, f"{args.name}.{args.format}")
    remove_earlier(archive)
    commit, date, source = package_origin(args.git, args.source_dir)
    with tempfile.TemporaryDirectory(dir=args.build_dir, prefix="package-") as stage:
        entries = stage_program(args, stage, commit)
        writer = write_tar_gz if args.format == "tar.gz" else write_zip
        record = write_with_record(archive, lambda out: writer(out, entries, date, commit),
                                   commit, date, program_record(args), args.git)
    when = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(date))
    print(f"package: {archive}, its .sha256 and {os.path.basename(record)}, of commit "
          f"{commit or '(none)'}, dated {when} from {source}")


def package_source(args):
    """The sources of the commit, as git archive writes them, gzip-compressed with no name and
    no time in the gzip header; git dates every file by the commit and names it."""
    archive = os.path.join(args.build_dir, f"{args.name}.tar.gz")
    remove_earlier(archive)
    origin = git_commit(args.git, args.source_dir)
    if origin is None:
        sys.exit(f"package: no source package is made: {args.source_dir} is no git checkout, "
                 "and a source package is git archive of a checkout's commit")
    commit, committed = origin
    # Git's defaults, whatever the user's configuration: LF line ends, and modes 0775 and 0664.
    fixed = ["-c", "core.autocrlf=false", "-c", "core.eol=lf", "-c", "tar.umask=0002"]
    exported = subprocess.run([args.git, "-C", args.source_dir, *fixed, "archive", "--format=tar",
                               f"--prefix={args.name}/", commit], capture_output=True,
                              check=False)
    if exported.returncode != 0:
        sys.exit(f"package: git archive failed:\n{exported.stderr.decode(errors='replace')}")

    def write(out):
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0) as compressed:
            compressed.write(exported.stdout)
    record = write_with_record(archive, write, commit, committed, {}, args.git)
    print(f"package: {archive}, its .sha256 and {os.path.basename(record)}, of commit {commit}")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    kinds = parser.add_subparsers(dest="kind", required=True)
    source = kinds.add_parser("source", help="the sources of the commit, by git archive")
    program = kinds.add_parser("program", help="what the build installs, with its reader's text")
    for kind in (source, program):
        kind.add_argument("--git", required=True, help="the git that reads the checkout")
        kind.add_argument("--build-dir", required=True, help="where the package is written")
        kind.add_argument("--source-dir", required=True)
        kind.add_argument("--name", required=True, help="the package's name and its top folder")
    program.add_argument("--cmake", required=True, help="the cmake that configured the build")
    program.add_argument("--config", required=True, help="the build type to install")
    program.add_argument("--format", required=True, choices=("tar.gz", "zip"))
    program.add_argument("--readme", required=True, help="the template of the reader's text")
    program.add_argument("--readme-name", required=True, help="its name in the top folder")
    program.add_argument("--version", required=True, help="the version that the text names")
    program.add_argument("--source-name", required=True, help="the source package's name")
    program.add_argument("--crlf", nargs="+", default=[], metavar="TEXT",
                         help="texts, by their names in the package's top folder, to give CR LF")
    program.add_argument("--program-form", required=True,
                         choices=("static-pie", "c-library", "pe-console"),
                         help="what configure's way of linking makes (cmake/Linking.cmake)")
    program.add_argument("--inspector", required=True,
                         help="the toolchain's readelf (ELF) or objdump (PE)")
    program.add_argument("--linking", required=True, help="how configure linked boast")
    program.add_argument("--linked-in", nargs="*", default=[], metavar="FILE",
                         help="the library files that the link puts into the program")
    program.add_argument("--compiler", required=True, help="the C++ compiler that built boast")
    program.add_argument("--compiler-id", required=True,
                         help="its name and version, for one that has no --version")
    return parser.parse_args()


def main():
    args = parse_arguments()
    if args.kind == "source":
        package_source(args)
    else:
        package_program(args)


if __name__ == "__main__":
    main()

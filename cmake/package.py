#!/usr/bin/env python3
"""Makes the release package of a built boast, with its SHA-256 file beside it.

The build is installed into a staging folder with `cmake --install` and written out as a .tar.gz
or a .zip whose bytes depend on nothing but what was installed and one date. What an archiver
would otherwise take from the machine it runs on is fixed here: entries are in name order, not
the order the file system lists them in; the owner is 0:0 with no names; folders and programs
have mode 0755, other files 0644; and every time stamp is that one date. The date is
SOURCE_DATE_EPOCH where it is set, else the time of the last commit when the sources are a git
checkout of their own, else the date given with --fallback-date.

The SHA-256 file is in the form that `sha256sum -c` reads.
"""

import argparse
import calendar
import gzip
import hashlib
import os
import stat
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

# A zip's times are MS-DOS dates, which begin in 1980.
ZIP_EARLIEST = calendar.timegm((1980, 1, 1, 0, 0, 0))


def git_commit_time(source_dir):
    """The committer time of the last commit, or None where the sources are no git checkout of
    their own (a tarball unpacked inside someone's home folder under git, say)."""
    def git(*args):
        return subprocess.run(["git", "-C", source_dir, *args], capture_output=True, text=True,
                              check=True).stdout.strip()
    try:
        if not os.path.samefile(git("rev-parse", "--show-toplevel"), source_dir):
            return None
        return int(git("log", "-1", "--format=%ct"))
    except (OSError, subprocess.CalledProcessError, ValueError):
        return None


def package_date(source_dir, fallback_date):
    """Seconds since 1970 for every time in the package, and where they came from."""
    chosen = os.environ.get("SOURCE_DATE_EPOCH")
    if chosen is not None:
        if not chosen.isdigit():
            sys.exit(f"package: SOURCE_DATE_EPOCH must be a whole number of seconds, not {chosen!r}")
        return int(chosen), "SOURCE_DATE_EPOCH"
    committed = git_commit_time(source_dir)
    if committed is not None:
        return committed, "the last commit"
    return calendar.timegm(time.strptime(fallback_date, "%Y-%m-%d")), "the sources' fixed date"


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


def write_tar_gz(archive, entries, date):
    # No file name and a zero time in the gzip header; the tar itself in plain ustar.
    with open(archive, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as compressed, \
            tarfile.open(fileobj=compressed, mode="w", format=tarfile.USTAR_FORMAT) as tar:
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


def write_zip(archive, entries, date):
    date_time = time.gmtime(max(date, ZIP_EARLIEST))[:6]
    with zipfile.ZipFile(archive, "w") as out:
        for entry in entries:
            info = zipfile.ZipInfo(entry.name + "/" if entry.is_dir else entry.name, date_time)
            info.create_system = 3  # Unix, so that the modes below are read, on any machine
            if entry.is_dir:
                info.external_attr = (stat.S_IFDIR | entry.mode) << 16 | 0x10  # MS-DOS folder
                out.writestr(info, b"")
            else:
                info.external_attr = (stat.S_IFREG | entry.mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(entry.path, "rb") as content:
                    out.writestr(info, content.read(), compresslevel=9)


def write_checksum(archive):
    digest = hashlib.sha256()
    with open(archive, "rb") as content:
        for block in iter(lambda: content.read(1 << 16), b""):
            digest.update(block)
    with open(archive + ".sha256", "w", encoding="ascii", newline="\n") as out:
        out.write(f"{digest.hexdigest()}  {os.path.basename(archive)}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True, help="the cmake that configured the build")
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--config", required=True, help="the build type to install")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--name", required=True, help="the package's name and its top folder")
    parser.add_argument("--format", required=True, choices=("tar.gz", "zip"))
    parser.add_argument("--fallback-date", required=True, metavar="YYYY-MM-DD",
                        help="the date for a package made from sources that are not under git")
    args = parser.parse_args()

    date, source = package_date(args.source_dir, args.fallback_date)
    archive = os.path.join(args.build_dir, f"{args.name}.{args.format}")
    with tempfile.TemporaryDirectory(dir=args.build_dir, prefix="package-") as stage:
        installed = subprocess.run([args.cmake, "--install", args.build_dir, "--config",
                                    args.config, "--prefix", os.path.join(stage, args.name)],
                                   stdout=subprocess.DEVNULL, check=False)
        if installed.returncode != 0:
            sys.exit("package: cmake --install failed; see above")
        entries = staged_entries(stage, args.name)
        (write_tar_gz if args.format == "tar.gz" else write_zip)(archive, entries, date)
    write_checksum(archive)
    when = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(date))
    print(f"package: {archive} and its .sha256, dated {when} from {source}")


if __name__ == "__main__":
    main()

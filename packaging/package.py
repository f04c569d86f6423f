#!/usr/bin/env python3
"""Makes boast's downloads, each with its SHA-256 file and build record beside it: `program`,
the package of a built boast; `source`, the sources of its commit, by git archive; as the
description that configure writes (boast-package.json in the build tree) says.

CPack would take from the machine what this fixes, so that the same sources and tools give the
same bytes: the build's install, its reader's text, the texts that the description names in CR
LF; entries in name order, owned by 0:0 with no names, in modes 0755 and 0644, all of one date
(SOURCE_DATE_EPOCH, else the commit's), naming the commit as git's archives do. A program is
packaged only where it needs no more than FORMS says, as the toolchain's readelf or objdump
shows. The record names the tools with the packages that hold them, as a Debian .buildinfo does.
"""

import argparse, calendar, configparser, gzip, hashlib, json, os, platform, re, shutil, stat
import subprocess, sys, tarfile, tempfile, textwrap, time, zipfile, zlib

# What each form of program that a link makes needs, as its reader's text says it, and the
# libraries that it may load (matched whole).
FORMS = {
    "static-pie": ("bin/boast needs nothing but the Linux kernel: its C and C++ libraries are "
                   "linked into it.", []),
    "c-library": ("bin/boast needs nothing but the C library: its C++ library is linked into it.",
                  [r"libc\.so\.[0-9]+", r"libm\.so\.[0-9]+",
                   r"ld-linux(-[a-z0-9_-]+)?\.so\.[0-9]+"]),
    "pe-console": ("boast.exe needs nothing beside it: only KERNEL32 and the C runtime that "
                   "Windows ships.", [r"kernel32\.dll", r"msvcrt\.dll", r"ucrtbase\.dll",
                                      r"api-ms-win-crt-[a-z0-9-]+\.dll"]),
}
# Each processor as readelf names it, and as a reader's text does.
MACHINES = {"x86_64": ("Advanced Micro Devices X86-64", "64-bit"),
            "aarch64": ("AArch64", "64-bit Arm")}
ZIP_EARLIEST = calendar.timegm((1980, 1, 1, 0, 0, 0))  # MS-DOS dates begin in 1980

def fail(why):
    sys.exit(f"package: no package is made: {why}")

def run(command, text=True, must_run=True):
    """What the command does; one that cannot run fails, or gives None where it need not run."""
    try:
        return subprocess.run(command, capture_output=True, text=text, check=False,
                              env={**os.environ, "LC_ALL": "C"})
    except OSError as error:
        if must_run:
            fail(f"{command[0]} cannot be run: {error}")
        return None

def said_by(*command):
    """The first line of what the command writes, or "" where it cannot run or fails."""
    done = run(list(command), must_run=False)
    said = done.stdout.strip() if done and done.returncode == 0 else ""
    return said.splitlines()[0] if said else ""

def git_commit(git, source_dir):
    """The last commit and its time in a checkout of its own, else None; warns of changes."""
    if not os.path.lexists(os.path.join(source_dir, ".git")):
        return None
    if not git:
        fail(f"{source_dir} is a git checkout, and git was not found")

    def git_says(*args):
        done = run([git, "-C", source_dir, *args])
        if done.returncode != 0:
            fail(f"git refuses the checkout {source_dir}:\n{done.stderr.strip()}")
        return done.stdout.strip()

    commit, committed = git_says("log", "-1", "--format=%H %ct").split()
    if git_says("status", "--porcelain", "--untracked-files=no"):
        print(f"package: warning: the sources differ from commit {commit}, which the package "
              "names", file=sys.stderr)
    return commit, int(committed)

def package_origin(git, source_dir):
    """The commit (or None), the date of every time in the package, and where it came from."""
    origin = git_commit(git, source_dir)
    if origin is None:
        try:
            with open(os.path.join(source_dir, "packaging", "source_commit.txt"),
                      encoding="ascii") as exported:
                match = re.match(r"^([0-9a-f]{40}|[0-9a-f]{64}) ([0-9]+)$", exported.read())
            origin = (match.group(1), int(match.group(2))) if match else None
        except (OSError, UnicodeDecodeError):
            pass
    commit, committed = origin or (None, None)
    chosen = os.environ.get("SOURCE_DATE_EPOCH")
    if chosen is not None:
        if not chosen.isdigit():
            fail(f"SOURCE_DATE_EPOCH must be a whole number of seconds, not {chosen!r}")
        return commit, int(chosen), "SOURCE_DATE_EPOCH"
    if commit is None:
        fail("these sources are neither a git checkout nor exported by git archive, so they "
             "have no commit to date the package by; set SOURCE_DATE_EPOCH")
    return commit, committed, "the commit"

def staged_entries(stage, top):
    """Every folder and file under stage/top, by name: (name, path, whether a folder, mode)."""
    entries = []
    for folder, _, files in os.walk(os.path.join(stage, top)):
        for path in [folder] + [os.path.join(folder, name) for name in files]:
            mode = os.lstat(path).st_mode
            if not (stat.S_ISDIR(mode) or stat.S_ISREG(mode)):
                fail(f"{path} is neither a folder nor a regular file")
            name = os.path.relpath(path, stage).replace(os.sep, "/")
            entries.append((name, path, stat.S_ISDIR(mode),
                            0o755 if stat.S_ISDIR(mode) or mode & 0o111 else 0o644))
    return sorted(entries)

def write_tar_gz(out, entries, date, commit):
    # No file name and a zero time in the gzip header; ustar headers after a pax global header
    # with the commit, where there is one.
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0) as compressed, \
            tarfile.open(fileobj=compressed, mode="w", format=tarfile.PAX_FORMAT,
                         pax_headers={"comment": commit} if commit else {}) as tar:
        for name, path, is_dir, mode in entries:
            info = tarfile.TarInfo(name)
            info.mode, info.mtime, info.uid, info.gid, info.uname, info.gname = \
                mode, date, 0, 0, "", ""
            if is_dir:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(path)
                with open(path, "rb") as content:
                    tar.addfile(info, content)

def write_zip(out, entries, date, commit):
    date_time = time.gmtime(max(date, ZIP_EARLIEST))[:6]
    with zipfile.ZipFile(out, "w") as archive:
        if commit:
            archive.comment = commit.encode("ascii")
        for name, path, is_dir, mode in entries:
            info = zipfile.ZipInfo(name + "/" if is_dir else name, date_time)
            info.create_system = 3  # Unix, so that the modes below are read, on any machine
            if is_dir:
                info.external_attr = (stat.S_IFDIR | mode) << 16 | 0x10  # MS-DOS folder
                archive.writestr(info, b"")
            else:
                info.external_attr = (stat.S_IFREG | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as content:
                    archive.writestr(info, content.read(), compresslevel=9)

def inspect(tool, path, *options):
    """What the toolchain's readelf or objdump says of the program at path."""
    done = run([tool, *options, path])
    if done.returncode != 0:
        fail(f"{tool} cannot read {path}:\n{done.stderr}")
    return done.stdout

def may_load(form, library):  # as FORMS allows
    return any(re.fullmatch(allowed, library) for allowed in FORMS[form][1])

def elf_problems(tool, path, form, processor):
    """What keeps the ELF program at path out of a package, and whether it has a symbol table."""
    said = inspect(tool, path, "--file-header", "--program-headers", "--dynamic",
                   "--section-headers", "--wide")
    problems = [f"needs {name}, which {FORMS[form][0]!r} leaves out" for name
                in re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", said)
                if not may_load(form, name)]
    machine = re.search(r"^\s*Machine:\s+(.*?)\s*$", said, re.MULTILINE)
    if not machine or machine.group(1) != MACHINES.get(processor, ("",))[0]:
        problems.append(f"is a program for {machine.group(1) if machine else 'no machine'}, not "
                        f"for {processor}")
    kind = re.search(r"^\s*Type:\s+(\S+)", said, re.MULTILINE)
    if form == "static-pie" and (not kind or kind.group(1) != "DYN"):
        problems.append("is not position-independent (ELF type "
                        f"{kind.group(1) if kind else 'unknown'}, not DYN)")
    if form == "static-pie" and re.search(r"^\s*INTERP\s", said, re.MULTILINE):
        problems.append("asks for a program interpreter")
    return problems, bool(re.search(r"^\s*\[\s*\d+\]\s+\S+\s+SYMTAB\s", said, re.MULTILINE))

def pe_imports(tool, path):
    """What objdump -p says of a PE program, and the names that it imports by DLL, each a block
    from "DLL Name:" to a blank line."""
    said = inspect(tool, path, "--private-headers", "--file-headers")
    imports = {}
    for block in said.split("\tDLL Name: ")[1:]:
        lines = block.split("\n\n")[0].splitlines()
        imports[lines[0].strip().lower()] = {line.split()[-1] for line in lines[2:]
                                             if line.split()}
    return said, imports

def pe_problems(tool, path, floor):
    """What keeps the PE program at path out of a package, and whether it has a symbol table.
    It may import only what the import floor, a program linked as boast is that writes a line to
    std::cout and calls Sleep, imports: any other call is one that it was not meant to make."""
    said, imports = pe_imports(tool, path)
    header = {name: re.search(pattern, said, re.MULTILINE) for name, pattern in
              (("format", r"file format (\S+)"), ("magic", r"^Magic\s+(\S+)"),
               ("subsystem", r"^Subsystem\s+(\S+)"), ("flags", r"^architecture: .*\n(.*)"))}
    said_of = {name: match.group(1) if match else "none" for name, match in header.items()}
    problems = [f"needs {name}, which {FORMS['pe-console'][0]!r} leaves out" for name in imports
                if not may_load("pe-console", name)]
    if said_of["format"] != "pei-x86-64" or said_of["magic"] != "020b":
        problems.append(f"is not a PE32+ x86-64 program ({said_of['format']}, "
                        f"magic {said_of['magic']})")
    if said_of["subsystem"] != "00000003":
        problems.append(f"is not a console program (subsystem {said_of['subsystem']})")
    if "Sleep" not in imports.get("kernel32.dll", ()):
        problems.append("does not take Sleep from KERNEL32")
    allowed = pe_imports(tool, floor)[1]
    problems += [f"imports {dll} {name}, which the import floor does not" for dll, names
                 in imports.items() for name in sorted(names - allowed.get(dll, set()))]
    return problems, "HAS_SYMS" in said_of["flags"]

def check_programs(entries, package, args):
    """Exits, saying why, where a staged program is not one that a package may hold."""
    for name, path, is_dir, mode in entries:
        if is_dir or mode != 0o755:
            continue
        if package["form"] == "pe-console":
            problems, symbols = pe_problems(package["inspector"], path, args.import_floor)
        else:
            problems, symbols = elf_problems(package["inspector"], path, package["form"],
                                             package["processor"])
        if symbols and args.stripped == "1":  # as cmake/Linking.cmake links it
            problems.append(f"carries a symbol table, where a {args.config} build is stripped")
        if problems:
            fail(f"{name} {' and '.join(problems)}")

def width(source_dir):
    """How wide a line may be, as the sources' .editorconfig says of every file."""
    config = configparser.ConfigParser()
    with open(os.path.join(source_dir, ".editorconfig"), encoding="utf-8") as editorconfig:
        config.read_string("[top]\n" + editorconfig.read())
    return int(config["*"]["max_line_length"])

def write_text(template, path, replacements, limit):
    """A text from its template, with each @NAME@ replaced, each title's underline as long as the
    title filled in, and its lines within `limit` columns."""
    with open(template, encoding="ascii", newline="") as source:
        text = source.read()
    # The description's line is a paragraph of its own, wrapped within the limit.
    text = re.sub(r"^.*@DESCRIPTION@.*$", lambda line: textwrap.fill(
        line.group().replace("@DESCRIPTION@", replacements["DESCRIPTION"]), limit,
        break_long_words=False, break_on_hyphens=False), text, flags=re.MULTILINE)
    for name, value in replacements.items():
        text = text.replace(f"@{name}@", value)
    lines = text.split("\n")
    for at in range(1, len(lines)):
        if lines[at - 1] and re.fullmatch(r"=+|-+", lines[at]):
            lines[at] = lines[at][0] * len(lines[at - 1])
    text = "\n".join(lines)
    left = re.search(r"@[A-Z_]+@", text)
    if left:
        fail(f"{template} has {left.group()}, which nothing fills in")
    if "\r" in text:
        fail(f"{template} has CR line ends, where its source keeps LF (.gitattributes)")
    long = [number for number, line in enumerate(text.splitlines(), 1) if len(line) > limit]
    if long:
        fail(f"{template}, filled in, has lines of over {limit} columns: {long}")
    with open(path, "w", encoding="ascii", newline="") as out:
        out.write(text)

def stage_program(package, args, stage, commit):
    """The build installed in stage/NAME with its reader's text and CR LF texts, checked."""
    top = os.path.join(stage, package["name"])
    installed = subprocess.run([package["cmake"], f"-DBUILD={package['build dir']}",
                                f"-DCONFIG={args.config}", f"-DPREFIX={top}", "-P",
                                os.path.join(os.path.dirname(__file__), "install_into.cmake")])
    if installed.returncode != 0:
        fail("the install failed; see above")
    if package["manual"] and not os.path.isfile(os.path.join(top, package["manual"])):
        fail(f"the install put no {package['manual']} in place, the manual that its reader's "
             "text names")
    write_text(package["readme"], os.path.join(top, package["readme name"]), {
        "VERSION": package["version"], "PACKAGE": package["name"],
        "MACHINE": MACHINES.get(package["processor"], ("", package["processor"]))[1],
        "SOURCE_PACKAGE": package["source name"], "NEEDS": FORMS[package["form"]][0],
        "DESCRIPTION": package["description"], "MANUAL": package["manual"],
        "COMMIT": commit or "(none: these sources name no commit)"}, width(package["source dir"]))
    for text in package["crlf"]:  # so that every Notepad shows them as they were written
        with open(os.path.join(top, text), "rb") as source:
            content = source.read()
        if b"\r" in content:
            fail(f"{text} has CR line ends, where its source keeps LF (.gitattributes)")
        with open(os.path.join(top, text), "wb") as out:
            out.write(content.replace(b"\n", b"\r\n"))
    entries = staged_entries(stage, package["name"])
    check_programs(entries, package, args)
    return entries

def system_package(path):
    """The package, with its version, that holds the file at path (dpkg, rpm), or the file."""
    real = os.path.realpath(path)
    # Debian's merged /usr: the package may name the file by its path outside /usr.
    for candidate in dict.fromkeys([real, os.path.normpath(path), re.sub("^/usr/", "/", real)]):
        name = said_by("dpkg-query", "--search", candidate).split(": ")[0].split(", ")[0]
        if name:
            return f"{name} (= {said_by('dpkg-query', '--show', '--showformat=${Version}', name)})"
        owner = said_by("rpm", "--query", "--file", "--queryformat",
                        "%{NAME} (= %{VERSION}-%{RELEASE})", candidate)
        if owner:
            return owner
    return f"{real} (in no package)"

def tool(command, fallback=""):
    """What the command says of its version, and the package that holds it."""
    path = command if os.path.isabs(command) else shutil.which(command)
    return (f"{said_by(command, '--version') or fallback}, of "
            f"{system_package(path) if path else '(not found)'}")

def program_record(package):
    """A program's record: its link, and the packages of its compiler, libraries and linker."""
    compiler, by_package = package["compiler"], {}
    for name in package["linked in"]:
        path = said_by(compiler, f"-print-file-name={name}")
        by_package.setdefault(system_package(path) if os.path.isabs(path) else "(not found)",
                              []).append(name)
    linker = said_by(compiler, "-print-prog-name=ld")
    linker = linker if os.path.isabs(linker) else shutil.which(linker or "ld")
    renderer = package["renderer"]  # of the manual, where the package holds one rendered
    return {"Linking": package["linking"], "Compiler": tool(compiler, package["compiler id"]),
            "Linked-in": "; ".join(f"{holder} for {', '.join(names)}" for holder, names
                                   in by_package.items()) or "(not known for this toolchain)",
            "Linker": system_package(linker) if linker else "(not found)",
            "CMake": tool(package["cmake"]),
            **({"Manual": tool(renderer, os.path.basename(renderer))} if renderer else {})}

def write_into_place(path, content):
    """Writes content (bytes, or a function that writes) beside path, then renames it there."""
    handle, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".package.")
    try:
        with os.fdopen(handle, "wb") as out:
            content(out) if callable(content) else out.write(content)
        umask = os.umask(0)  # mkstemp's 0600 would not be what the user's umask allows
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise

def write_with_record(archive, record, write, commit, date, fields, git):
    """Writes the package by write, then its SHA-256 file and its record, each into place."""
    write_into_place(archive, write)
    with open(archive, "rb") as content:
        digest = hashlib.sha256(content.read()).hexdigest()
    write_into_place(archive + ".sha256", f"{digest}  {os.path.basename(archive)}\n".encode())
    try:  # Linux lists what a process has loaded: the zlib library that this Python uses
        with open("/proc/self/maps", encoding="utf-8") as maps:
            zlib_file = next(line.split()[-1] for line in maps if "/libz.so" in line)
    except (OSError, StopIteration):
        zlib_file = sys.executable  # or Python's own, where zlib is built into it
    fields = {"Package": os.path.basename(archive), "SHA256": digest, "Commit": commit or "(none)",
              "SOURCE_DATE_EPOCH": str(date), **fields,
              "Compressor": f"zlib {zlib.ZLIB_RUNTIME_VERSION} in Python, "
                            f"{system_package(zlib_file)}",
              "Python": f"{platform.python_version()}, of {system_package(sys.executable)}",
              "Git": tool(git, "(not found)")}
    write_into_place(record, "".join(f"{name}: {value}\n" for name, value
                                     in fields.items()).encode("utf-8"))

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kind", choices=("program", "source"))
    parser.add_argument("description", help="boast-package.json, as configure wrote it")
    parser.add_argument("--config", help="the build type to install and check")
    parser.add_argument("--import-floor", help="for a PE program: what it may import")
    parser.add_argument("--stripped", help="1 where the build strips the program as it links")
    args = parser.parse_args()
    with open(args.description, encoding="utf-8") as description:
        package = json.load(description)
    kind = "" if args.kind == "program" else "source "
    name = package[kind + "name"]
    archive, record = (os.path.join(package["build dir"], package[kind + field])
                       for field in ("archive", "record"))
    for stale in (archive, archive + ".sha256", record):
        if os.path.lexists(stale):  # so that a failure from here on leaves none of them
            os.unlink(stale)
    if args.kind == "source":
        origin = git_commit(package["git"], package["source dir"])
        if origin is None:
            fail(f"{package['source dir']} is no git checkout, and a source package is git "
                 "archive of a checkout's commit")
        (commit, date), source = origin, "the commit"
        # Git's defaults, whatever the user's configuration: LF line ends, modes 0775 and 0664.
        exported = run([package["git"], "-C", package["source dir"], "-c", "core.autocrlf=false",
                        "-c", "core.eol=lf", "-c", "tar.umask=0002", "archive", "--format=tar",
                        f"--prefix={name}/", commit], text=False)
        if exported.returncode != 0:
            fail(f"git archive failed:\n{exported.stderr.decode(errors='replace')}")

        def write(out):
            with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0) as compressed:
                compressed.write(exported.stdout)
        write_with_record(archive, record, write, commit, date, {}, package["git"])
    else:
        commit, date, source = package_origin(package["git"], package["source dir"])
        writer = write_tar_gz if package["format"] == "tar.gz" else write_zip
        with tempfile.TemporaryDirectory(dir=package["build dir"], prefix="package-") as stage:
            entries = stage_program(package, args, stage, commit)
            write_with_record(archive, record, lambda out: writer(out, entries, date, commit),
                              commit, date, program_record(package), package["git"])
    when = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(date))
    print(f"package: {archive}, its .sha256 and {os.path.basename(record)}, of commit "
          f"{commit or '(none)'}, dated {when} from {source}")

if __name__ == "__main__":
    main()

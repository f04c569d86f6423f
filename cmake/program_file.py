#!/usr/bin/env python3
"""Reads an ELF or PE program from its own file, with no binutils: the shared libraries it needs
(for a PE, each DLL with the names imported from it), whether it carries a symbol table, and for
a PE its machine, the magic of its optional header and its subsystem.

package_problems() says what keeps a program out of a package: package.py and the tests ask it,
so both hold a program to the same rule.

Run as a command, it prints what it read, one fact a line; with --check CONFIG it also fails,
saying why, where a package of a build of type CONFIG would not take the program.
"""

import argparse
import re
import struct
import sys
from dataclasses import dataclass, field

# What every system of the program's kind has: the C library on Linux (and the BSDs), KERNEL32
# and the C runtime on Windows.
SYSTEM_LIBRARIES = {
    "ELF": (re.compile(r"(libc|libm)\.so\.[0-9]+|ld-linux(-[a-z0-9_-]+)?\.so\.[0-9]+"),
            "the C library"),
    "PE": (re.compile(r"kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-crt-[a-z0-9-]+\.dll",
                      re.IGNORECASE),
           "KERNEL32 and the C runtime"),
}
# The build types whose programs are stripped as they are linked (cmake/Linking.cmake).
STRIPPED_CONFIGS = ("Release", "MinSizeRel")

PE_MACHINES = {0x8664: "x86-64", 0x14C: "i386", 0xAA64: "arm64"}
PE_SUBSYSTEMS = {2: "windows", 3: "console"}


@dataclass
class Program:
    kind: str  # "ELF" or "PE"
    format: str  # "ELF64", "PE32+", ...
    needs: dict = field(default_factory=dict)  # library: the names imported from it (PE only)
    symbol_table: bool = False
    machine: str = ""  # PE only, as is subsystem
    subsystem: str = ""


class Reader:
    """Fields of a file's bytes, with an error that names the file where they run out."""

    def __init__(self, path, data, order):
        self.path, self.data, self.order = path, data, order

    def fields(self, layout, offset):
        try:
            return struct.unpack_from(self.order + layout, self.data, offset)
        except struct.error:
            raise ValueError(f"{self.path} ends before its headers do") from None

    def string(self, offset):
        end = self.data.find(b"\0", offset)
        if offset >= len(self.data) or end < 0:
            raise ValueError(f"{self.path} ends within a name")
        return self.data[offset:end].decode("ascii", "replace")


def read_elf(path, data):
    if data[4] not in (1, 2) or data[5] not in (1, 2):
        raise ValueError(f"{path} is an ELF file of an unknown class or byte order")
    wide = data[4] == 2
    file = Reader(path, data, "<" if data[5] == 1 else ">")
    word = "Q" if wide else "I"
    (phoff, shoff, _, _, phentsize, phnum, shentsize,
     shnum, _) = file.fields(f"{word}{word}IHHHHHH", 32 if wide else 28)
    if shoff and not shnum:  # more sections than the header can count: section 0 counts them
        shnum = file.fields(f"{word}", shoff + (32 if wide else 20))[0]
    symbol_table = any(file.fields("I", shoff + index * shentsize + 4)[0] == 2  # SHT_SYMTAB
                       for index in range(shnum))

    # The libraries as the loader finds them: from the dynamic segment, whose strings are at an
    # address that a loaded segment maps to the file.
    segment = "IIQQQQQQ" if wide else "IIIIIIII"
    loads, dynamic = [], None
    for index in range(phnum):
        fields = file.fields(segment, phoff + index * phentsize)
        if wide:
            kind, _, offset, address, _, size = fields[:6]
        else:
            kind, offset, address, _, size = fields[:5]
        if kind == 1:  # PT_LOAD
            loads.append((address, offset, size))
        elif kind == 2:  # PT_DYNAMIC
            dynamic = offset
    needed, strings = [], None
    entry = f"{'q' if wide else 'i'}{word}"
    offset = dynamic
    while dynamic is not None:
        tag, value = file.fields(entry, offset)
        if tag == 0:  # DT_NULL
            break
        if tag == 1:  # DT_NEEDED
            needed.append(value)
        elif tag == 5:  # DT_STRTAB
            strings = next((value - address + at for address, at, size in loads
                            if address <= value < address + size), None)
        offset += struct.calcsize(entry)
    if needed and strings is None:
        raise ValueError(f"{path} needs libraries, but their names are in no loaded segment")
    return Program("ELF", "ELF64" if wide else "ELF32",
                   {file.string(strings + name): [] for name in needed}, symbol_table)


def read_pe(path, data):
    file = Reader(path, data, "<")
    header = file.fields("I", 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        raise ValueError(f"{path} is an MS-DOS program, not a PE")
    (machine, sections, _, symbols_at, symbols, optional_size,
     _) = file.fields("HHIIIHH", header + 4)
    optional = header + 24
    magic = file.fields("H", optional)[0]
    if magic not in (0x10B, 0x20B):
        raise ValueError(f"{path} has an optional header of unknown magic {magic:#x}")
    wide = magic == 0x20B
    subsystem = file.fields("H", optional + 68)[0]
    directories, count = (optional + 112, optional + 108) if wide else (optional + 96,
                                                                          optional + 92)
    imports = file.fields("I", directories + 8)[0] if file.fields("I", count)[0] > 1 else 0

    table = optional + optional_size
    spans = [file.fields("IIII", table + index * 40 + 8) for index in range(sections)]

    def at(rva):
        for size, address, raw_size, raw_at in spans:
            if address <= rva < address + max(size, raw_size):
                return raw_at + rva - address
        raise ValueError(f"{path}: the import address {rva:#x} is in no section")

    needs = {}
    descriptor = at(imports) if imports else None
    while descriptor is not None:
        lookup, _, _, name, thunks = file.fields("IIIII", descriptor)
        if not name:
            break
        names, thunk = [], at(lookup or thunks)
        ordinal_flag = 1 << (63 if wide else 31)
        while value := file.fields("Q" if wide else "I", thunk)[0]:
            names.append(f"#{value & 0xFFFF}" if value & ordinal_flag
                         else file.string(at(value & 0x7FFFFFFF) + 2))  # after the hint
            thunk += 8 if wide else 4
        needs[file.string(at(name))] = names
        descriptor += 20
    return Program("PE", "PE32+" if wide else "PE32", needs, bool(symbols_at or symbols),
                   PE_MACHINES.get(machine, f"{machine:#06x}"),
                   PE_SUBSYSTEMS.get(subsystem, str(subsystem)))


def read(path):
    """The Program in the file at path; ValueError where it is no ELF or PE program."""
    with open(path, "rb") as program:
        data = program.read()
    if data[:4] == b"\x7fELF" and len(data) > 5:
        return read_elf(path, data)
    if data[:2] == b"MZ":
        return read_pe(path, data)
    raise ValueError(f"{path} is neither an ELF nor a PE program")


def package_problems(program, config):
    """What keeps the program of a build of type config out of a package: the libraries it needs
    beyond those of every system of its kind, and a symbol table that the build type strips."""
    system, system_name = SYSTEM_LIBRARIES[program.kind]
    beyond = [name for name in program.needs if not system.fullmatch(name)]
    problems = []
    if beyond:
        problems.append(f"needs {', '.join(beyond)}, beyond {system_name}")
    if program.symbol_table and config in STRIPPED_CONFIGS:
        problems.append(f"is not stripped: it carries a symbol table, which a {config} build "
                        "leaves out")
    return problems


def describe(program):
    lines = [f"format: {program.format}"]
    if program.kind == "PE":
        lines += [f"machine: {program.machine}", f"subsystem: {program.subsystem}"]
    lines.append(f"symbol table: {'present' if program.symbol_table else 'none'}")
    lines += [f"needs: {name}" + (f": {' '.join(names)}" if names else "")
              for name, names in program.needs.items()]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="CONFIG",
                        help="fail where a package of a build of this type would not take it")
    parser.add_argument("program")
    args = parser.parse_args()
    try:
        program = read(args.program)
    except (OSError, ValueError) as error:
        sys.exit(f"program_file: {error}")
    print(describe(program))
    problems = package_problems(program, args.check) if args.check else []
    if problems:
        sys.exit(f"program_file: {args.program} {' and '.join(problems)}")


if __name__ == "__main__":
    main()

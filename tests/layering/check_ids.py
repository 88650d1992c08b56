#!/usr/bin/env python3
# Fails when a command id or private message number of the registry is defined again as a constant
# anywhere else under src/: every copy must be a use of the registry's name. The registry is the
# shared platform/ids.h and each folder's *_command_ids.h, which reopen namespace cmd; a number is
# given once across all of them. Message numbers are small enough to coincide with control ids, so
# only message-typed constants count for them.
# Then fails when any other id is spelled out twice: every 16-bit number from 10000 up that a
# constant, a class constant or an enumerator spells in decimal (commands, strings, controls and
# messages are written so; masks, flags and colours in hex) is defined once, whatever the names,
# and any other constant of it names that one. Messages are numbered apart from the other ids, so
# a message and a string or control of one number are no copy of each other: as above, a message
# is a uint32_t constant or one whose name says Message or Msg, but not Cmd (a command that a
# window takes as a message still shares its number with the command's prompt string). View hints
# (hint::ViewHint constants) are a number space of their own too, counted apart from both. A
# quantity is no id: neither check counts a size_t, double or float constant, whatever its number;
# a fixed-point scale written from its factors spells no number.
# Run as: python3 check_ids.py <repo> (check_ids.cmake runs it so).
# Prints the faults on stderr and exits 1, or prints what it checked on stdout.
#
# A file is read into lines as CMake's file(STRINGS) and list commands read it, the way the rules
# were written and tried against: a byte outside printable ASCII ends a piece of a line, and a line
# that leaves a [ open (or ends in a backslash) runs on into the next one kept.
import functools
import os
import re
import sys

# A quantity's type, as the definitions below capture it: the words before the constant's name.
QUANTITY_TYPE = re.compile(r"(^|[^A-Za-z0-9_])(size_t|double|float)[ \t]*$")
REGISTRY = "platform/ids.h"

NAMESPACE_OPENS = re.compile(r"^namespace (cmd|msg) \{")
NAMESPACE_CLOSES = re.compile(r"^\}  // namespace")
SHARED_ID = re.compile(r"constexpr [a-z0-9_]+ (k[A-Za-z0-9]+) = (0x[0-9A-Fa-f]+|[0-9]+);")

COPY = re.compile(r"constexpr[^=(]*[ \t]k[A-Za-z0-9_]+[ \t]*=[ \t]*(0x[0-9A-Fa-f]+|[0-9]+)[ \t]*;")
COPY_NEEDS = re.compile("constexpr")
# The last definition of a line: its type, name and number.
COPY_FIELDS = re.compile(
    r".*constexpr([^=(]*[ \t])(k[A-Za-z0-9_]+)[ \t]*=[ \t]*(0x[0-9A-Fa-f]+|[0-9]+)[ \t]*;.*"
)

# Every decimal definition of a number from 10000 to 65535, registries included.
DEFINITION = re.compile(
    r"(const[a-z]*[^=(]*[ \t]|^[ \t]*|[{,][ \t]*)(k[A-Za-z0-9_]+)[ \t]*=[ \t]*"
    r"([1-9][0-9][0-9][0-9][0-9])[uUlL]*[ \t]*[;,}]"
)
DEFINITION_NEEDS = re.compile("[1-9][0-9][0-9][0-9][0-9]")
VIEW_HINT_TYPE = re.compile(r"(^|[^A-Za-z0-9_])ViewHint[ \t]*$")

UTF8_BOM = b"\xef\xbb\xbf".decode("ascii", "surrogateescape")
NOT_TEXT = re.compile(r"[^\t\n\x20-\x7e]")
LIST_MARK = re.compile(r"\\;|[\[\];]")


class Failure(Exception):
    """A fault, or a file that cannot be read: its message ends the check."""


def cmake_list(text):
    """The elements CMake makes of a list's text: split at each ; outside [ ], where \\; is a ;."""
    elements, piece, start, depth = [], "", 0, 0
    for mark in LIST_MARK.finditer(text):
        if mark.group() == "[":
            depth += 1
        elif mark.group() == "]":
            depth -= 1
        elif mark.group() == "\\;":
            piece += text[start : mark.start()] + ";"
            start = mark.end()
        elif depth == 0:
            elements.append(piece + text[start : mark.start()])
            piece, start = "", mark.end()
    elements.append(piece + text[start:])
    return [element for element in elements if element]


def utf8_pieces(data):
    """The pieces of a file that starts with a UTF-8 byte order mark: whole characters are text."""
    pieces, piece, at, end = [], bytearray(), 0, len(data)
    while at < end:
        c = data[at]
        at += 1
        if c == 0x0D:
            continue
        if c == 0x09 or 0x20 <= c < 0x7F:
            piece.append(c)
            continue
        size = 2 if c & 0xE0 == 0xC0 else 3 if c & 0xF0 == 0xE0 else 4 if c & 0xF8 == 0xF0 else 0
        char = bytearray([c]) if size else bytearray()
        for _ in range(1, size):
            c = data[at] if at < end else -1
            if c == -1 or c & 0xC0 != 0x80:
                break
            at += 1
            char.append(c)
        if len(char) != size:
            # A broken character is no text; the bytes after its first are read again.
            if c != -1:
                at -= len(char) - 1
            char = bytearray()
        if c == 0x0A:
            pieces.append(bytes(piece))
            piece = bytearray()
        elif not char:
            if piece:
                pieces.append(bytes(piece))
            piece = bytearray()
        else:
            piece += char
    if piece:
        pieces.append(bytes(piece))
    return pieces


def ascii_pieces(text):
    """The pieces of a file: its lines, cut again at each byte that is no printable ASCII."""
    text = text.replace("\r", "")
    if not NOT_TEXT.search(text):
        lines = text.split("\n")
    else:
        lines = []
        for line in text.split("\n"):
            *cut, tail = NOT_TEXT.split(line)
            lines += [piece for piece in cut if piece]
            lines.append(tail)
    # An empty line counts; an empty piece after the last line break does not.
    if not lines[-1]:
        lines.pop()
    return lines


@functools.lru_cache(maxsize=None)
def text_of(path):
    """A file's text. A byte other than ASCII stays one character of its own (a lone surrogate),
    which is no text."""
    try:
        with open(path, "rb") as source:
            data = source.read()
    except OSError:
        raise Failure(f'file STRINGS file "{path}" cannot be read.\n')
    return data.decode("ascii", "surrogateescape")


@functools.lru_cache(maxsize=None)
def pieces_of(path):
    """All pieces of a file, empty lines included."""
    text = text_of(path)
    if not text.startswith(UTF8_BOM):
        return tuple(ascii_pieces(text))
    data = text[len(UTF8_BOM) :].encode("ascii", "surrogateescape")
    return tuple(piece.decode("ascii", "surrogateescape") for piece in utf8_pieces(data))


def lines_holding(text, needs):
    """The whole lines of text in which `needs` finds something, each once and in order."""
    lines, line_end = [], -1
    for found in needs.finditer(text):
        if found.start() < line_end:
            continue
        line_start = text.rfind("\n", 0, found.start()) + 1
        line_end = text.find("\n", found.end())
        if line_end == -1:
            line_end = len(text)
        lines.append(text[line_start:line_end])
    return lines


def file_lines(path, pattern=None, needs=None):
    """The lines of a file (only those `pattern` finds, if given), as file(STRINGS) lists them.
    `needs` finds what every such line holds, to pass over the others quickly."""
    text = text_of(path)
    if not pattern:
        lines = pieces_of(path)
    elif text.startswith(UTF8_BOM):
        lines = [line for line in pieces_of(path) if pattern.search(line)]
    else:
        # file(STRINGS) drops a carriage return wherever it stands; only in a file marked UTF-8 does
        # it break a character first.
        lines = [
            piece
            for line in lines_holding(text.replace("\r", ""), needs)
            for piece in NOT_TEXT.split(line)
            if pattern.search(piece)
        ]
    return cmake_list(";".join(line.replace(";", "\\;") for line in lines))


def sources(src, suffixes):
    """The files under src whose names end in one of suffixes, relative to it and in byte order."""
    found = []

    def walk(folder, prefix, followed):
        try:
            names = os.listdir(folder)
        except OSError:
            return
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.isdir(path):
                if name.endswith(suffixes):
                    found.append(prefix + name)
            elif not os.path.islink(path):
                walk(path, prefix + name + "/", followed)
            else:
                # A linked folder is followed, but not twice from one place: a link may lead up.
                seen_from = os.path.realpath(folder)
                if seen_from not in followed:
                    walk(path, prefix + name + "/", followed + [seen_from])

    walk(src, "", [])
    return sorted(set(found), key=os.fsencode)


def number_of(literal):
    """The value of a decimal or hex literal, in the signed 64-bit range numbers are read in."""
    text = literal.strip(" \t")
    if re.fullmatch(r"0[xX][0-9A-Fa-f]+", text):
        value = int(text, 16)
    elif re.fullmatch(r"[0-9]+", text):
        value = int(text)
    else:
        raise Failure(f'math cannot parse the expression: "{literal}".\n')
    if value > 2**63 - 1:
        raise Failure(
            f'math cannot evaluate the expression: "{literal}": a numeric value is out of range.\n'
        )
    return value


def registry_numbers(src, registries):
    """The numbers of the registry's command and message namespaces: name, kind and home of each."""
    numbers = {}
    for home in registries:
        in_shared = ""
        for line in file_lines(os.path.join(src, home)):
            shared = None
            opens = NAMESPACE_OPENS.search(line)
            if opens:
                in_shared = opens.group(1)
            elif NAMESPACE_CLOSES.search(line):
                in_shared = ""
            elif in_shared:
                shared = SHARED_ID.search(line)
            if not shared:
                continue
            name, value = shared.group(1), number_of(shared.group(2))
            if value in numbers:
                first, _, first_home = numbers[value]
                raise Failure(f"{home}: {name} repeats {value} of {first} in {first_home}")
            numbers[value] = (name, in_shared, home)
    return numbers


def copies(src, files, numbers, registries):
    """A line for each constant outside the registry that spells a number of it."""
    faults = ""
    for file in files:
        if file in registries:
            continue
        for line in file_lines(os.path.join(src, file), COPY, COPY_NEEDS):
            fields = cmake_list(COPY_FIELDS.sub(r"\1;\2;\3", line))
            if len(fields) < 3:
                raise Failure(f"list GET given index 2 out of range for the fields of: {line}\n")
            type_, name, literal = fields[:3]
            if QUANTITY_TYPE.search(type_):
                continue
            value = number_of(literal)
            if value not in numbers:
                continue
            shared, kind, home = numbers[value]
            if kind == "msg" and "uint32_t" not in type_ and "Message" not in name:
                continue
            # The option tree's pop-ups and editors talk to their owners in messages of their own,
            # whose fixed numbers happen to meet the program's; they mean nothing to the program's
            # windows.
            if kind == "msg" and file.startswith("controls/optiontree/"):
                continue
            faults += f"src/{file}: {name} = {literal} copies {shared} of {home}\n"
    return faults


def definitions(src, files):
    """Where each number from 10000 up is defined in decimal, by number and kind."""
    defined = {}
    for file in files:
        for line in file_lines(os.path.join(src, file), DEFINITION, DEFINITION_NEEDS):
            type_, name, value = DEFINITION.search(line).groups()
            if int(value) > 65535 or QUANTITY_TYPE.search(type_):
                continue
            kind = "id"
            if VIEW_HINT_TYPE.search(type_):
                kind = "hint"
            elif ("uint32_t" in type_ or "Message" in name or "Msg" in name) and "Cmd" not in name:
                kind = "msg"
            defined.setdefault(f"{value}_{kind}", []).append(f"{value} {file} {name}")
    return defined


def check(repo):
    src = os.path.join(repo, "src")
    registries = [REGISTRY] + sources(src, ("_command_ids.h",))
    numbers = registry_numbers(src, registries)
    count = len(numbers)
    if count < 10:
        raise Failure(
            f"{REGISTRY}: only {count} commands and messages found; has its layout changed?"
        )
    files = sources(src, (".h", ".cpp"))
    faults = copies(src, files, numbers, registries)
    if faults:
        raise Failure(f"Shared ids defined again:\n{faults}")
    print(f"ids: {count} commands and messages, none copied in {len(files)} files")

    defined = definitions(src, files)
    twice = "".join(
        f"  {entry}\n" for entries in defined.values() if len(entries) > 1 for entry in entries
    )
    if twice:
        raise Failure(
            "Ids defined more than once (number, file under src/, name); define each once in its "
            f"folder's id header and name it where it is used:\n{twice}"
        )
    print(f"ids: each of {len(defined)} ids from 10000 up defined once")


def main():
    if len(sys.argv) != 2 or not sys.argv[1]:
        sys.stderr.write("Run as: python3 check_ids.py <repo>\n")
        return 2
    try:
        check(sys.argv[1])
    except Failure as failure:
        sys.stderr.buffer.write(os.fsencode(str(failure)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

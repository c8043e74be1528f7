#!/usr/bin/env python3
"""Turns the wire schema (WireSchema.txt, its format is described at its top)
into C++: the message and record classes, one straight-line write and read
routine per class, the type-key table with its dispatch, and a JSON description
of the schema for tools and cross-checks.

    GenerateWire.py SCHEMA OUT_DIR CHUNKS

writes OUT_DIR/net/schema/{WireEnvelope.h, WireMessages.h, networkSerializer.h, KnownTypes.cpp,
networkSerializer_0.cpp .. networkSerializer_<CHUNKS-1>.cpp} and
OUT_DIR/WireSchema.json. Files whose content is unchanged are left alone so
that the build does not recompile them.
"""

import json
import os
import re
import sys

SCALARS = {
    # schema type: (C++ type, wire type, reader call, zero)
    "int32": ("int32_t", "Varint", "ReadInt32", "0"),
    "int64": ("int64_t", "Varint", "ReadInt64", "0"),
    "uint32": ("uint32_t", "Varint", "ReadUInt32", "0"),
    "uint64": ("uint64_t", "Varint", "ReadUInt64", "0"),
    "bool": ("bool", "Varint", "ReadBool", "false"),
    "float": ("float", "Fixed32", "ReadFloat", "0.0f"),
    "double": ("double", "Fixed64", "ReadDouble", "0.0"),
}
PACKABLE = {"int32", "float"}
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export", "extern",
    "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public", "register", "return",
    "short", "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true", "try",
    "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
}
FLAGS = {"always", "nullable", "packed"}


class SchemaError(Exception):
    pass


class Field:
    def __init__(self, number, name, type_name, is_list, flags, default, line):
        self.number = number
        self.name = name
        self.type = type_name
        self.is_list = is_list
        self.flags = flags
        self.default = default
        self.line = line
        self.kind = None  # scalar, string, bytes, enum, record

    @property
    def member(self):
        return self.name + "_" if self.name in CPP_KEYWORDS else self.name


class WireClass:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.fields = []

    @property
    def outer(self):
        return self.name.rsplit(".", 1)[0] if "." in self.name else None

    @property
    def short(self):
        return self.name.rsplit(".", 1)[-1]

    @property
    def cpp(self):
        return self.name.replace(".", "::")

    @property
    def ident(self):
        return self.name.replace(".", "_")


class WireEnum(WireClass):
    def __init__(self, name, line):
        super().__init__(name, line)
        self.members = []  # (value, name)


def parse(path):
    classes, enums, keyed = [], [], []
    current = None
    with open(path, encoding="utf-8") as source:
        for line_number, raw in enumerate(source, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            where = f"{path}:{line_number}"
            head = words[0]
            if head == "class":
                if len(words) != 2:
                    raise SchemaError(f"{where}: 'class Name' expected")
                current = WireClass(words[1], where)
                classes.append(current)
            elif head == "enum":
                if len(words) != 2:
                    raise SchemaError(f"{where}: 'enum Name' expected")
                current = WireEnum(words[1], where)
                enums.append(current)
            elif head == "keyed":
                keyed.extend((name, where) for name in words[1:])
                current = None
            elif isinstance(current, WireEnum):
                if len(words) % 2:
                    raise SchemaError(f"{where}: enumeration members come as '<value> <Name>' pairs")
                for value, name in zip(words[::2], words[1::2]):
                    current.members.append((int(value), name))
            elif isinstance(current, WireClass):
                current.fields.append(parse_field(words, where))
            else:
                raise SchemaError(f"{where}: field outside a class")
    return classes, enums, keyed


def parse_field(words, where):
    if len(words) < 3 or not words[0].isdigit():
        raise SchemaError(f"{where}: '<number> <name> <type> [flags]' expected")
    number, name, type_name = int(words[0]), words[1], words[2]
    is_list = type_name.endswith("[]")
    if is_list:
        type_name = type_name[:-2]
    flags, default = set(), None
    for flag in words[3:]:
        if flag.startswith("default="):
            default = flag[len("default="):]
        elif flag in FLAGS:
            flags.add(flag)
        else:
            raise SchemaError(f"{where}: unknown flag '{flag}'")
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", name):
        raise SchemaError(f"{where}: bad field name '{name}'")
    return Field(number, name, type_name, is_list, flags, default, where)


def check(classes, enums, keyed):
    names = {}
    for item in classes + enums:
        if item.name in names:
            raise SchemaError(f"{item.line}: '{item.name}' defined twice")
        names[item.name] = item
    for name, where in keyed:
        if name in names:
            raise SchemaError(f"{where}: '{name}' is keyed but also defined; take it off the keyed list")
        names[name] = None
    for item in classes + enums:
        if item.outer and not isinstance(names.get(item.outer), WireClass):
            raise SchemaError(f"{item.line}: '{item.name}' is nested in '{item.outer}', which is not a class here")
    for enum in enums:
        values = [value for value, _ in enum.members]
        if not values or len(set(values)) != len(values) or len({n for _, n in enum.members}) != len(values):
            raise SchemaError(f"{enum.line}: enumeration without members or with repeated ones")
    for cls in classes:
        previous = 0
        for field in cls.fields:
            where = field.line
            if field.number <= previous:
                raise SchemaError(f"{where}: field numbers must ascend")
            previous = field.number
            if field.type in SCALARS:
                field.kind = "scalar"
            elif field.type in ("string", "bytes"):
                field.kind = field.type
            elif isinstance(names.get(field.type), WireEnum):
                field.kind = "enum"
            elif isinstance(names.get(field.type), WireClass):
                field.kind = "record"
            else:
                raise SchemaError(f"{where}: unknown type '{field.type}'")
            if "packed" in field.flags and not (field.is_list and field.type in PACKABLE):
                raise SchemaError(f"{where}: only lists of int32 or float take 'packed'")
            if "nullable" in field.flags and (field.kind != "string" or field.is_list):
                raise SchemaError(f"{where}: only a string field takes 'nullable'")
            if field.default is not None and (field.kind not in ("scalar", "enum") or field.is_list
                                              or field.type == "bool"):
                raise SchemaError(f"{where}: only a number or enumeration field takes a default")
            if field.kind == "enum" and field.default is not None:
                enum = names[field.type]
                if int(field.default) not in [value for value, _ in enum.members]:
                    raise SchemaError(f"{where}: default {field.default} is no member of {enum.name}")
            if field.is_list and field.flags & {"always"}:
                raise SchemaError(f"{where}: a list is written per element; 'always' does not apply")
    return names


def key_order(names):
    # Case-insensitive name order; '.' sorts before every letter, so a nested
    # type follows its outer type directly.
    return sorted(names, key=str.lower)


def definition_order(classes, names):
    """Classes ordered so that each one follows the classes its fields hold."""
    by_name = {cls.name: cls for cls in classes}
    ordered, state = [], {}

    def visit(cls):
        if state.get(cls.name) == "done":
            return
        if state.get(cls.name) == "busy":
            raise SchemaError(f"{cls.line}: '{cls.name}' contains itself through a single record field")
        state[cls.name] = "busy"
        needs = [cls.outer] if cls.outer else []
        for field in cls.fields:
            if field.kind == "record" and field.type != cls.name:
                needs.append(field.type)
            if field.kind == "enum" and "." in field.type:
                needs.append(field.type.rsplit(".", 1)[0])
        for need in needs:
            if need in by_name and need != cls.name:
                visit(by_name[need])
        state[cls.name] = "done"
        ordered.append(cls)

    for cls in classes:
        visit(cls)
    return ordered


# ----------------------------------------------------------------- C++ pieces

def cpp_type(field):
    if field.kind == "scalar":
        base = SCALARS[field.type][0]
    elif field.kind == "string":
        base = "std::string"
    elif field.kind == "bytes":
        return "std::optional<std::vector<uint8_t>>"
    else:
        base = field.type.replace(".", "::")
    if field.is_list:
        return f"std::vector<{base}>"
    if field.kind == "record":
        return f"std::unique_ptr<{base}>"
    if "nullable" in field.flags:
        return "std::optional<std::string>"
    return base


def enum_member_name(names, enum_name, value):
    enum = names[enum_name]
    for member_value, member_name in enum.members:
        if member_value == value:
            return f"{enum.cpp}::{member_name}"
    return f"static_cast<{enum.cpp}>({value})"


def default_value(field, names):
    """The constructor's value of a single number or enumeration field."""
    if field.kind == "enum":
        return enum_member_name(names, field.type, int(field.default or 0))
    if field.default is None:
        return SCALARS[field.type][3]
    if field.type == "float":
        return f"{float(field.default)!r}f"
    if field.type == "double":
        return repr(float(field.default))
    return str(int(field.default))


def member_declaration(field, names):
    declaration = f"{cpp_type(field)} {field.member}"
    if not field.is_list and field.kind in ("scalar", "enum"):
        declaration += f" = {default_value(field, names)}"
    return declaration + ";"


def emit_enum(enum, indent):
    lines = [f"{indent}enum class {enum.short} : int32_t {{"]
    lines += [f"{indent}    {name} = {value}," for value, name in enum.members]
    lines.append(f"{indent}}};")
    return lines


def emit_class_header(cls, enums, classes, names):
    nested_enums = [e for e in enums if e.outer == cls.name]
    nested_classes = [c for c in classes if c.outer == cls.name]
    lines = [f"class {cls.cpp} : public WireObject {{", "public:"]
    for enum in nested_enums:
        lines += emit_enum(enum, "    ")
    for nested in nested_classes:
        lines.append(f"    class {nested.short};")
    lines += [f"    {member_declaration(field, names)}" for field in cls.fields]
    lines.append("};")
    return lines


def presence_condition(field, names):
    """The C++ condition under which a single field is written; None when it always is."""
    if "always" in field.flags:
        return None
    access = f"value.{field.member}"
    if field.kind == "scalar" and field.type == "bool":
        return access
    if field.kind in ("scalar", "enum"):
        return f"{access} != {default_value(field, names)}"
    if field.kind == "string":
        return access if "nullable" in field.flags else f"!{access}.empty()"
    return access


def per_field(field, names, emit):
    """Statements for one field: emit(expression) for a single value, under its
    presence condition, or once per element of a list."""
    access = f"value.{field.member}"
    if field.is_list:
        return [f"    for (const auto& element : {access}) {{"] + [f"        {line}" for line in emit("element")] + ["    }"]
    body = emit(access)
    condition = presence_condition(field, names)
    if condition is None:
        return [f"    {line}" for line in body]
    return [f"    if ({condition}) {{"] + [f"        {line}" for line in body] + ["    }"]


def write_field(field, names):
    return per_field(field, names, lambda expression: write_value(field, expression, names))


def varint_size(value):
    size = 1
    while value >= 0x80:
        value >>= 7
        size += 1
    return size


WIRE_TYPE_NUMBERS = {"Varint": 0, "Fixed64": 1, "LengthDelimited": 2, "Fixed32": 5}
FIXED_SIZES = {"float": 4, "double": 8, "bool": 1}


def wire_type_of(field):
    if field.kind == "scalar":
        return SCALARS[field.type][1]
    if field.kind == "enum":
        return "Varint"
    return "LengthDelimited"


def value_size(field, expression):
    """The C++ expression of the bytes one value takes, its field header included."""
    header = varint_size((field.number << 3) | WIRE_TYPE_NUMBERS[wire_type_of(field)])
    if field.kind == "scalar":
        if field.type in FIXED_SIZES:
            return f"{header + FIXED_SIZES[field.type]}"
        if field.type in ("int32", "int64"):
            return f"{header} + VarintSize(static_cast<uint64_t>(static_cast<int64_t>({expression})))"
        return f"{header} + VarintSize({expression})"
    if field.kind == "enum":
        return f"{header} + VarintSize(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>({expression}))))"
    if field.kind == "string":
        value = expression if field.is_list or "nullable" not in field.flags else f"(*{expression})"
        return f"{header} + LengthDelimitedSize({value}.size())"
    if field.kind == "bytes":
        return f"{header} + LengthDelimitedSize({expression}->size())"
    record = expression if field.is_list else f"*{expression}"
    return f"{header} + RecordSize({record}, depth)"


def size_field(field, names):
    if field.is_list and field.kind == "scalar" and field.type in FIXED_SIZES:
        # Every element takes the same bytes.
        return [f"    size += value.{field.member}.size() * ({value_size(field, '')});"]
    return per_field(field, names, lambda expression: [f"size += {value_size(field, expression)};"])


def header_stores(field):
    """The field's header as constant byte stores."""
    header = (field.number << 3) | WIRE_TYPE_NUMBERS[wire_type_of(field)]
    stores = []
    while True:
        byte = header & 0x7F
        header >>= 7
        stores.append(f"*out++ = 0x{byte | (0x80 if header else 0):02X};")
        if not header:
            return stores


def write_value(field, expression, names):
    stores = header_stores(field)
    if field.kind == "scalar":
        if field.type == "bool":
            return stores + [f"*out++ = {expression} ? 1 : 0;"]
        if field.type == "float":
            return stores + [f"out = PutFixed(out, std::bit_cast<uint32_t>({expression}));"]
        if field.type == "double":
            return stores + [f"out = PutFixed(out, std::bit_cast<uint64_t>({expression}));"]
        if field.type in ("int32", "int64"):
            return stores + [f"out = PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>({expression})));"]
        return stores + [f"out = PutVarint(out, {expression});"]
    if field.kind == "enum":
        return stores + [f"out = PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(CheckedMember({expression}))));"]
    if field.kind == "string":
        value = expression if field.is_list or "nullable" not in field.flags else f"(*{expression})"
        return stores + [f"out = PutLengthDelimited(out, {value}.data(), {value}.size());"]
    if field.kind == "bytes":
        return stores + [f"out = PutLengthDelimited(out, {expression}->data(), {expression}->size());"]
    record = expression if field.is_list else f"(*{expression})"
    return stores + [f"out = PutVarint(out, {record}.MeasuredSize());", f"out = WriteFields({record}, out);"]


def read_field(field, names):
    access = f"value.{field.member}"
    if field.kind == "scalar":
        reader_call = f"reader.{SCALARS[field.type][2]}()"
        if not field.is_list:
            return [f"{access} = {reader_call};"]
        append = [f"MakeRoom({access}, reader);", f"{access}.push_back({reader_call});"]
        if "packed" in field.flags:
            return [f"if (reader.CurrentWireType() == WireType::LengthDelimited) {{",
                    f"    reader.ReadPacked({access});",
                    "} else {"] + [f"    {line}" for line in append] + ["}"]
        return append
    if field.kind == "enum":
        enum_type = names[field.type].cpp
        if field.is_list:
            return [f"MakeRoom({access}, reader);", f"ReadMember<{enum_type}>(reader, {access}.emplace_back());"]
        return [f"ReadMember<{enum_type}>(reader, {access});"]
    if field.kind == "string":
        if field.is_list:
            return [f"MakeRoom({access}, reader);", f"reader.ReadString({access}.emplace_back());"]
        return [f"reader.ReadString({access});"]
    if field.kind == "bytes":
        return [f"reader.AppendBytes({access});"]
    if field.is_list:
        return [f"ReadElement({access}, reader);"]
    return [f"ReadRecord({access}, reader);"]


def emit_routines(cls, names):
    has_records = any(field.kind == "record" for field in cls.fields)
    depth = "int depth" if has_records else "int /*depth*/"
    lines = [f"size_t networkSerializer::SizeOf(const {cls.cpp}& value, {depth}) {{",
             "    size_t size = ExtensionSize(value);"]
    for field in cls.fields:
        lines += size_field(field, names)
    lines += ["    return size;", "}", "",
              f"void networkSerializer::Write(const {cls.cpp}& value, ProtoWriter& writer) {{",
              "    const size_t size = SizeOf(value, writer.Depth());",
              "    writer.EndDirect(WriteFields(value, writer.BeginDirect(size)));",
              "}",
              "",
              f"uint8_t* networkSerializer::WriteFields(const {cls.cpp}& value, uint8_t* out) {{",
              f"    RequireExactType<{cls.cpp}>(value, \"{cls.name}\");"]
    for field in cls.fields:
        lines += write_field(field, names)
    lines += ["    return PutExtension(value, out);", "}", ""]
    # Fields mostly arrive in ascending order, so after each one the next
    # declared field is tried first and falls through to its case; only a
    # field out of that order goes back through the switch.
    lines += [f"void networkSerializer::Read({cls.cpp}& value, ProtoReader& reader) {{",
              "    uint32_t field = reader.ReadFieldHeader();",
              "    while (field != 0) {",
              "        switch (field) {"]
    for index, field in enumerate(cls.fields):
        lines.append(f"        case {field.number}:")
        if field.is_list:
            # A list's elements mostly come one after another.
            lines.append("            do {")
            lines += [f"                {line}" for line in read_field(field, names)]
            lines.append("                field = reader.ReadFieldHeader();")
            lines.append(f"            }} while (field == {field.number});")
        else:
            lines += [f"            {line}" for line in read_field(field, names)]
            lines.append("            field = reader.ReadFieldHeader();")
        if index + 1 < len(cls.fields):
            lines += [f"            if (field != {cls.fields[index + 1].number}) {{",
                      "                continue;",
                      "            }",
                      "            [[fallthrough]];"]
        else:
            lines.append("            continue;")
    lines += ["        default:",
              "            reader.AppendExtensionData(value);",
              "            field = reader.ReadFieldHeader();",
              "            continue;",
              "        }",
              "    }",
              "}",
              ""]
    return lines


ENVELOPE = "Packet"


def in_envelope(item):
    return item.name == ENVELOPE or item.name.startswith(ENVELOPE + ".")


def check_envelope(classes, names):
    """The envelope header stands alone: its classes hold nothing from outside it."""
    for cls in classes:
        if not in_envelope(cls):
            continue
        for field in cls.fields:
            if field.kind in ("record", "enum") and not in_envelope(names[field.type]):
                raise SchemaError(f"{field.line}: the envelope holds '{field.type}', which is not part of it")


def emit_declarations(classes, enums, names):
    lines = []
    for enum in enums:
        if not enum.outer:
            lines += emit_enum(enum, "")
            lines.append("")
    for cls in definition_order(classes, names):
        lines += emit_class_header(cls, enums, classes, names)
        lines.append("")
    lines.append("// Whether a value is listed by its enumeration; only listed values travel.")
    for enum in enums:
        lines.append(f"constexpr bool IsMember({enum.cpp} value) {{")
        lines.append("    switch (value) {")
        lines += [f"    case {enum.cpp}::{name}:" for _, name in enum.members]
        lines += ["        return true;", "    }", "    return false;", "}", ""]
    lines.append("// A listed value's name, as the schema spells it, for logs; empty for others.")
    for enum in enums:
        lines.append(f"constexpr const char* MemberName({enum.cpp} value) {{")
        lines.append("    switch (value) {")
        lines += [f'    case {enum.cpp}::{name}: return "{name}";' for _, name in enum.members]
        lines += ["    }", '    return "";', "}", ""]
    return lines


HEADER_INCLUDES = ["#include <cstdint>",
                   "#include <memory>",
                   "#include <optional>",
                   "#include <string>",
                   "#include <vector>",
                   ""]


def emit_envelope_header(classes, enums, names):
    # Apart from the other classes, so that code which only passes packets
    # on (the clients, the scenes) is not rebuilt whenever a message changes.
    lines = ["// Generated from WireSchema.txt by GenerateWire.py; do not edit.",
             "#pragma once",
             "",
             '#include "net/schema/WireObject.h"',
             ""] + HEADER_INCLUDES
    return lines + emit_declarations([c for c in classes if in_envelope(c)], [e for e in enums if in_envelope(e)],
                                     names)


def emit_messages_header(classes, enums, names):
    lines = ["// Generated from WireSchema.txt by GenerateWire.py; do not edit.",
             "#pragma once",
             "",
             '#include "net/schema/WireEnvelope.h"',
             '#include "net/schema/WireObject.h"',
             ""] + HEADER_INCLUDES
    return lines + emit_declarations([c for c in classes if not in_envelope(c)],
                                     [e for e in enums if not in_envelope(e)], names)


def emit_serializer_header(classes, enums, key_count):
    lines = ["// Generated from WireSchema.txt by GenerateWire.py; do not edit.",
             "#pragma once",
             "",
             '#include "net/schema/ProtoReader.h"',
             '#include "net/schema/ProtoWriter.h"',
             '#include "net/schema/WireMessages.h"',
             "",
             "#include <algorithm>",
             "#include <bit>",
             "#include <cstddef>",
             "#include <cstdint>",
             "#include <cstring>",
             "#include <memory>",
             "#include <optional>",
             "#include <type_traits>",
             "#include <typeindex>",
             "#include <typeinfo>",
             "#include <unordered_map>",
             "",
             "// The type model of the wire schema. Write puts an object's fields on a",
             "// writer without a header or length of its own; Read merges the fields of",
             "// one record into an existing object. Both throw WireError. A nested record",
             "// goes through its own type's pair; the type keys reach every type by number.",
             "class networkSerializer {",
             "public:",
             f"    static constexpr int32_t kKeyCount = {key_count};",
             ""]
    for cls in classes:
        lines.append(f"    static void Write(const {cls.cpp}& value, ProtoWriter& writer);")
        lines.append(f"    static void Read({cls.cpp}& value, ProtoReader& reader);")
    lines.append("")
    lines.append("    // The bytes Write puts down for value, nested records counted from")
    lines.append("    // depth; measures and keeps the size of every nested record on the way.")
    for cls in classes:
        lines.append(f"    static size_t SizeOf(const {cls.cpp}& value, int depth);")
    lines.append("")
    lines.append("    // An enumeration on its own: field 1 holding the value; its reader takes the")
    lines.append("    // bare value, the caller having read the header.")
    for enum in enums:
        lines.append(f"    static void Write({enum.cpp} value, ProtoWriter& writer);")
        lines.append(f"    static void Read({enum.cpp}& value, ProtoReader& reader);")
    lines += [
        "",
        "    // The key of exactly this type, -1 for a type outside the schema.",
        "    static int32_t GetKeyImpl(const std::type_info& type);",
        "    // The schema name of a key (\"JoinRoom.Result\"), empty outside 0 to kKeyCount - 1.",
        "    static const char* KeyName(int32_t key);",
        "    // Writes value as the class of key; a key without a class writes nothing.",
        "    static void Serialize(int32_t key, const WireObject* value, ProtoWriter& writer);",
        "    // The same in two steps, for a caller that owns the room it writes into:",
        "    // SizeOf measures value as the class of key (0 for a key without a class),",
        "    // then WriteFields stores into exactly that many bytes at out and returns",
        "    // the end of what it wrote. Nothing may change the object in between.",
        "    static size_t SizeOf(int32_t key, const WireObject* value, int depth);",
        "    static uint8_t* WriteFields(int32_t key, const WireObject* value, uint8_t* out);",
        "    // The second step for a value of a known class.",
        "    template <class T>",
        "        requires std::is_base_of_v<WireObject, T>",
        "    static uint8_t* WriteMeasured(const T& value, uint8_t* out) {",
        "        return WriteFields(value, out);",
        "    }",
        "    // Reads the class of key into value, or into a new object when value is",
        "    // null, and returns it; a key without a class returns null.",
        "    static std::unique_ptr<WireObject> Deserialize(int32_t key, std::unique_ptr<WireObject> value,",
        "                                                   ProtoReader& reader);",
        "    template <class E>",
        "        requires std::is_enum_v<E>",
        "    static void Serialize(int32_t key, E value, ProtoWriter& writer) {",
        "        SerializeEnum(key, typeid(E), static_cast<int32_t>(value), writer);",
        "    }",
        "    template <class E>",
        "        requires std::is_enum_v<E>",
        "    static std::optional<E> DeserializeEnum(int32_t key, ProtoReader& reader) {",
        "        std::optional<int32_t> value = DeserializeEnum(key, typeid(E), reader);",
        "        return value ? std::optional<E>(static_cast<E>(*value)) : std::nullopt;",
        "    }",
        "",
        "private:",
        "    // Write after the size pass, into room of exactly the measured size,",
        "    // so no store is checked; returns the end of what it wrote.",
    ]
    for cls in classes:
        lines.append(f"    static uint8_t* WriteFields(const {cls.cpp}& value, uint8_t* out);")
    lines += [
        "    [[gnu::always_inline]] static uint8_t* PutVarint(uint8_t* out, uint64_t value) {",
        "        while (value >= 0x80) {",
        "            *out++ = static_cast<uint8_t>(value | 0x80);",
        "            value >>= 7;",
        "        }",
        "        *out++ = static_cast<uint8_t>(value);",
        "        return out;",
        "    }",
        "    template <class U>",
        "    [[gnu::always_inline]] static uint8_t* PutFixed(uint8_t* out, U bits) {",
        "        if constexpr (std::endian::native == std::endian::little) {",
        "            std::memcpy(out, &bits, sizeof(U));",
        "        } else {",
        "            for (size_t i = 0; i < sizeof(U); ++i) {",
        "                out[i] = static_cast<uint8_t>(bits >> (8 * i));",
        "            }",
        "        }",
        "        return out + sizeof(U);",
        "    }",
        "    static uint8_t* PutLengthDelimited(uint8_t* out, const void* data, size_t size) {",
        "        out = PutVarint(out, size);",
        "        if (size != 0) {",
        "            std::memcpy(out, data, size);",
        "        }",
        "        return out + size;",
        "    }",
        "    static uint8_t* PutExtension(const WireObject& value, uint8_t* out) {",
        "        const ExtensionData* kept = value.GetExtensionObject();",
        "        return kept == nullptr ? out : PutLengthlessBytes(out, kept->bytes);",
        "    }",
        "    static uint8_t* PutLengthlessBytes(uint8_t* out, const std::vector<uint8_t>& bytes) {",
        "        if (!bytes.empty()) {",
        "            std::memcpy(out, bytes.data(), bytes.size());",
        "        }",
        "        return out + bytes.size();",
        "    }",

        "    static size_t VarintSize(uint64_t value) {",
        "        return (static_cast<size_t>(std::bit_width(value | 1)) * 9 + 64) / 64;",
        "    }",
        "    static size_t LengthDelimitedSize(size_t length) { return VarintSize(length) + length; }",
        "    static size_t ExtensionSize(const WireObject& value) {",
        "        const ExtensionData* kept = value.GetExtensionObject();",
        "        return kept == nullptr ? 0 : kept->bytes.size();",
        "    }",
        "    [[noreturn]] static void ThrowTooDeep();",
        "    // A nested record with its length, the record's size kept for its write.",
        "    template <class T>",
        "    static size_t RecordSize(const T& record, int depth) {",
        "        if (depth + 1 > kMaxRecordDepth) {",
        "            ThrowTooDeep();",
        "        }",
        "        const size_t size = SizeOf(record, depth + 1);",
        "        record.SetMeasuredSize(size);",
        "        return LengthDelimitedSize(size);",
        "    }",
        "    static void SerializeEnum(int32_t key, const std::type_info& type, int32_t value, ProtoWriter& writer);",
        "    static std::optional<int32_t> DeserializeEnum(int32_t key, const std::type_info& type, ProtoReader& reader);",
        "    [[noreturn]] static void ThrowUnexpectedSubtype(const char* expected, const std::type_info& actual);",
        "    [[noreturn]] static void ThrowNotMember(const std::type_info& enumType, int32_t value);",
        "",
        "    template <class T>",
        "    static void RequireExactType(const T& value, const char* name) {",
        "        if (typeid(value) != typeid(T)) {",
        "            ThrowUnexpectedSubtype(name, typeid(value));",
        "        }",
        "    }",
        "    template <class E>",
        "    static int32_t CheckedMember(E value) {",
        "        if (!IsMember(value)) {",
        "            ThrowNotMember(typeid(E), static_cast<int32_t>(value));",
        "        }",
        "        return static_cast<int32_t>(value);",
        "    }",
        "    template <class E>",
        "    static void ReadMember(ProtoReader& reader, E& target) {",
        "        auto value = static_cast<E>(reader.ReadInt32());",
        "        CheckedMember(value);",
        "        target = value;",
        "    }",
        "    template <class T>",
        "    static void ReadRecord(std::unique_ptr<T>& record, ProtoReader& reader) {",
        "        ProtoReader::SubItem item = reader.StartSubItem();",
        "        if (!record) {",
        "            record = std::make_unique<T>();",
        "        }",
        "        Read(*record, reader);",
        "        reader.EndSubItem(item);",
        "    }",
        "    // Called on a list's field header, before its value. Most lists are",
        "    // short, and counting walks the rest of the record, so a list starts",
        "    // with room for a few; one that outgrows them takes room for every",
        "    // occurrence still to come at once.",
        "    static constexpr size_t kCountedListSize = 8;",
        "    template <class T>",
        "    static void MakeRoom(std::vector<T>& list, const ProtoReader& reader) {",
        "        if (list.size() != list.capacity()) {",
        "            return;",
        "        }",
        "        if (list.size() < kCountedListSize) {",
        "            list.reserve(std::max(kCountedListSize / 2, 2 * list.size()));",
        "        } else {",
        "            list.reserve(std::max(list.size() + reader.CountOccurrences(), 2 * list.size()));",
        "        }",
        "    }",
        "    template <class T>",
        "    static void ReadElement(std::vector<T>& list, ProtoReader& reader) {",
        "        MakeRoom(list, reader);",
        "        ProtoReader::SubItem item = reader.StartSubItem();",
        "        Read(list.emplace_back(), reader);",
        "        reader.EndSubItem(item);",
        "    }",
        "};",
        ""]
    return lines


def emit_chunk(chunk, names):
    lines = ["// Generated from WireSchema.txt by GenerateWire.py; do not edit.",
             '#include "net/schema/networkSerializer.h"',
             ""]
    for cls in chunk:
        lines += emit_routines(cls, names)
    return lines


def key_switch(signature, handled, handle, refused, key_of, otherwise):
    """A dispatch over the type keys: handle(item) gives the case of each type
    the routine serves, every type of the other kind is refused as a wrong
    cast, and a keyed name without a type runs otherwise."""
    lines = [signature + " {", "    switch (key) {"]
    for item in handled:
        lines += handle(item)
    lines += [f"    case {key_of[item.name]}:" for item in refused]
    lines += ["        ThrowInvalidCast(key);", "    default:", f"        {otherwise}", "    }", "}", ""]
    return lines


def emit_known_types(classes, enums, keys, names):
    key_of = {name: index for index, name in enumerate(keys)}
    lines = ["// Generated from WireSchema.txt by GenerateWire.py; do not edit.",
             '#include "net/schema/networkSerializer.h"',
             "",
             '#include "net/schema/WireError.h"',
             "",
             "#include <string>",
             "",
             "namespace {",
             "",
             "constexpr const char* kKeyNames[] = {"]
    lines += [f'    "{name}",' for name in keys]
    lines += ["};",
              "",
              "// Filled once, on first use; read-only afterwards, so every thread may look up.",
              "const std::unordered_map<std::type_index, int32_t>& KnownTypes() {",
              "    static const std::unordered_map<std::type_index, int32_t> knownTypes = [] {",
              "        std::unordered_map<std::type_index, int32_t> table;",
              "        table.reserve(networkSerializer::kKeyCount);"]
    for name in keys:
        item = names[name]
        if item is not None:
            lines.append(f"        table.emplace(typeid({item.cpp}), {key_of[name]});")
    lines += ["        return table;",
              "    }();",
              "    return knownTypes;",
              "}",
              "",
              "template <class T>",
              "const T& Cast(const WireObject* value, int32_t key) {",
              "    if (value == nullptr) {",
              "        throw WireError(WireErrorKind::NullReference,",
              "                        std::string(\"no object to write as \") + networkSerializer::KeyName(key));",
              "    }",
              "    const T* typed = dynamic_cast<const T*>(value);",
              "    if (typed == nullptr) {",
              "        throw WireError(WireErrorKind::InvalidCast,",
              "                        std::string(\"object is no \") + networkSerializer::KeyName(key));",
              "    }",
              "    return *typed;",
              "}",
              "",
              "template <class T>",
              "std::unique_ptr<WireObject> ReadInto(std::unique_ptr<WireObject> value, int32_t key, ProtoReader& reader) {",
              "    if (!value) {",
              "        value = std::make_unique<T>();",
              "    } else if (dynamic_cast<T*>(value.get()) == nullptr) {",
              "        throw WireError(WireErrorKind::InvalidCast,",
              "                        std::string(\"object is no \") + networkSerializer::KeyName(key));",
              "    }",
              "    networkSerializer::Read(static_cast<T&>(*value), reader);",
              "    return value;",
              "}",
              "",
              "[[noreturn]] void ThrowInvalidCast(int32_t key) {",
              "    throw WireError(WireErrorKind::InvalidCast,",
              "                    std::string(\"value is of another type than \") + networkSerializer::KeyName(key));",
              "}",
              "",
              "}  // namespace",
              "",
              "int32_t networkSerializer::GetKeyImpl(const std::type_info& type) {",
              "    const auto& table = KnownTypes();",
              "    auto found = table.find(std::type_index(type));",
              "    return found == table.end() ? -1 : found->second;",
              "}",
              "",
              "const char* networkSerializer::KeyName(int32_t key) {",
              "    return key >= 0 && key < kKeyCount ? kKeyNames[key] : \"\";",
              "}",
              "",
              ]

    def case(item, *body, scoped=False):
        if scoped:
            return [f"    case {key_of[item.name]}: {{"] + [f"        {line}" for line in body] + ["    }"]
        return [f"    case {key_of[item.name]}:"] + [f"        {line}" for line in body]

    def checked_enum(enum):
        return [f"if (type != typeid({enum.cpp})) {{", "    ThrowInvalidCast(key);", "}"]

    lines += key_switch("void networkSerializer::Serialize(int32_t key, const WireObject* value, ProtoWriter& writer)",
                        classes, lambda cls: case(cls, f"Write(Cast<{cls.cpp}>(value, key), writer);", "return;"),
                        enums, key_of, "return;")
    lines += key_switch("size_t networkSerializer::SizeOf(int32_t key, const WireObject* value, int depth)",
                        classes, lambda cls: case(cls, f"return SizeOf(Cast<{cls.cpp}>(value, key), depth);"),
                        enums, key_of, "return 0;")
    lines += key_switch("uint8_t* networkSerializer::WriteFields(int32_t key, const WireObject* value, uint8_t* out)",
                        classes, lambda cls: case(cls, f"return WriteFields(Cast<{cls.cpp}>(value, key), out);"),
                        enums, key_of, "return out;")
    lines += key_switch("std::unique_ptr<WireObject> networkSerializer::Deserialize(int32_t key, "
                        "std::unique_ptr<WireObject> value,\n"
                        "                                                         ProtoReader& reader)",
                        classes, lambda cls: case(cls, f"return ReadInto<{cls.cpp}>(std::move(value), key, reader);"),
                        enums, key_of, "return nullptr;")
    lines += key_switch("void networkSerializer::SerializeEnum(int32_t key, const std::type_info& type, int32_t value,\n"
                        "                                      ProtoWriter& writer)",
                        enums, lambda enum: case(enum, *checked_enum(enum),
                                                 f"Write(static_cast<{enum.cpp}>(value), writer);", "return;"),
                        classes, key_of, "return;")
    lines += key_switch("std::optional<int32_t> networkSerializer::DeserializeEnum(int32_t key, const std::type_info& type,\n"
                        "                                                        ProtoReader& reader)",
                        enums, lambda enum: case(enum, *checked_enum(enum), f"{enum.cpp} value{{}};",
                                                 "Read(value, reader);", "return static_cast<int32_t>(value);",
                                                 scoped=True),
                        classes, key_of, "return std::nullopt;")
    for enum in enums:
        lines += [f"void networkSerializer::Write({enum.cpp} value, ProtoWriter& writer) {{",
                  "    writer.WriteFieldHeader(1, WireType::Varint);",
                  "    writer.WriteInt32(CheckedMember(value));",
                  "}",
                  "",
                  f"void networkSerializer::Read({enum.cpp}& value, ProtoReader& reader) {{",
                  "    ReadMember(reader, value);",
                  "}",
                  ""]
    lines += ["void networkSerializer::ThrowTooDeep() {",
              "    throw WireError(WireErrorKind::TooDeep, \"records nested deeper than \" + std::to_string(kMaxRecordDepth));",
              "}",
              "",
              "void networkSerializer::ThrowUnexpectedSubtype(const char* expected, const std::type_info& actual) {",
              "    throw WireError(WireErrorKind::UnexpectedSubtype,",
              "                    std::string(\"expected exactly \") + expected + \", got a subclass (\" + actual.name() + \")\");",
              "}",
              "",
              "void networkSerializer::ThrowNotMember(const std::type_info& enumType, int32_t value) {",
              "    int32_t key = GetKeyImpl(enumType);",
              "    throw WireError(WireErrorKind::NotAMember,",
              "                    std::to_string(value) + \" is no member of \" + KeyName(key));",
              "}",
              ""]
    return lines


def describe(classes, enums, keys, names):
    key_of = {name: index for index, name in enumerate(keys)}

    def field_json(field):
        if field.kind == "scalar":
            wire = SCALARS[field.type][1]
        elif field.kind == "enum":
            wire = "Varint"
        else:
            wire = "LengthDelimited"
        entry = {"number": field.number, "name": field.name, "member": field.member, "type": field.type,
                 "kind": field.kind, "wire": wire, "repeated": field.is_list}
        if field.kind == "record":
            entry["message"] = field.type
        if field.kind == "enum":
            entry["enum"] = field.type
        if field.default is not None:
            entry["default"] = float(field.default) if field.type in ("float", "double") else int(field.default)
        for flag in sorted(field.flags):
            entry[flag] = True
        return entry

    return {
        "keys": keys,
        "keyed": [name for name in keys if names[name] is None],
        "classes": {cls.name: {"key": key_of[cls.name], "fields": [field_json(f) for f in cls.fields]}
                    for cls in classes},
        "enums": {enum.name: {"key": key_of[enum.name], "members": {n: v for v, n in enum.members}}
                  for enum in enums},
    }


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    schema, out_dir, chunk_count = argv[1], argv[2], int(argv[3])
    try:
        classes, enums, keyed = parse(schema)
        names = check(classes, enums, keyed)
        check_envelope(classes, names)
    except SchemaError as error:
        raise SystemExit(f"error: {error}")
    keys = key_order(names)
    base = os.path.join(out_dir, "net", "schema")
    write_if_changed(os.path.join(base, "WireEnvelope.h"), "\n".join(emit_envelope_header(classes, enums, names)))
    write_if_changed(os.path.join(base, "WireMessages.h"), "\n".join(emit_messages_header(classes, enums, names)))
    write_if_changed(os.path.join(base, "networkSerializer.h"), "\n".join(emit_serializer_header(classes, enums, len(keys))))
    write_if_changed(os.path.join(base, "KnownTypes.cpp"), "\n".join(emit_known_types(classes, enums, keys, names)))
    per_chunk = -(-len(classes) // chunk_count)
    for index in range(chunk_count):
        chunk = classes[index * per_chunk:(index + 1) * per_chunk]
        write_if_changed(os.path.join(base, f"networkSerializer_{index}.cpp"), "\n".join(emit_chunk(chunk, names)))
    write_if_changed(os.path.join(out_dir, "WireSchema.json"),
                     json.dumps(describe(classes, enums, keys, names), indent=1) + "\n")


if __name__ == "__main__":
    main(sys.argv)

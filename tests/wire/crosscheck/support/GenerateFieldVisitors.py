#!/usr/bin/env python3
"""Writes WireFieldVisitors.h from the machine-readable wire schema, so that
tests and benchmarks reach every field of every wire class without code per
class. The run-time library never includes it.

    GenerateFieldVisitors.py WireSchema.json OUT_HEADER
"""

import json
import os
import sys


def cpp_name(name):
    return name.replace(".", "::")


def emit(schema):
    classes = sorted(schema["classes"].items(), key=lambda item: item[1]["key"])
    lines = ["// Generated from WireSchema.json by GenerateFieldVisitors.py; do not edit.",
             "#pragma once",
             "",
             '#include "net/schema/WireMessages.h"',
             "",
             "#include <cstdint>",
             "#include <type_traits>",
             "",
             "namespace crosscheck {",
             "",
             "// visitor(number, member) for every declared field of value, in field-number order.",
             "// All are declared before any is defined, so a visitor may recurse into records."]
    for name, _ in classes:
        lines.append(f"template <class V> void VisitFields({cpp_name(name)}& value, V& visitor);")
    lines += ["",
              "// f(std::type_identity<T>()) with the class T of key; false when key names no",
              "// class of our schema (an enumeration, or a type that is only keyed so far).",
              "template <class F>",
              "bool WithClassOfKey(int32_t key, F&& f) {",
              "    switch (key) {"]
    for name, description in classes:
        lines += [f"    case {description['key']}:",
                  f"        f(std::type_identity<{cpp_name(name)}>());",
                  "        return true;"]
    lines += ["    default:",
              "        return false;",
              "    }",
              "}",
              ""]
    for name, description in classes:
        lines.append("template <class V>")
        lines.append(f"void VisitFields([[maybe_unused]] {cpp_name(name)}& value, [[maybe_unused]] V& visitor) {{")
        lines += [f"    visitor({field['number']}, value.{field['member']});" for field in description["fields"]]
        lines += ["}", ""]
    lines += ["}  // namespace crosscheck", ""]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    with open(argv[1], encoding="utf-8") as source:
        text = emit(json.load(source))
    os.makedirs(os.path.dirname(argv[2]), exist_ok=True)
    with open(argv[2], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/python3
"""Validates korvex JSON reports against the repository's schema.

Usage: validate_report.py SCHEMA FILE...   (FILE "-" reads standard input)
Prints each error with its place in the document; exits 1 on any.
"""
import json
import sys

import jsonschema


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(
        schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
    bad = 0
    for name in sys.argv[2:]:
        text = sys.stdin.read() if name == "-" else open(name, encoding="utf-8").read()
        try:
            document = json.loads(text)
        except json.JSONDecodeError as e:
            print(f"{name}: not JSON: {e}", file=sys.stderr)
            bad = 1
            continue
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
            place = "/".join(str(p) for p in error.absolute_path) or "(document)"
            print(f"{name}: {place}: {error.message}", file=sys.stderr)
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())

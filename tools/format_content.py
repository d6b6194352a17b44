#!/usr/bin/env python3
"""Formats the game's content files (scenes, levels, templates, animators): one space of indent
per level, objects one key a line, and arrays of plain values (numbers, strings, true/false/null)
on one line when they fit in 100 columns. Keys keep their order, text its characters.

usage: tools/format_content.py [--check] [FILE_OR_DIR ...]   (default: content/)
--check lists the files that are not formatted and exits 1 if there are any."""
import json
import os
import sys

WIDTH = 100


def plain(v):
    return v is None or isinstance(v, (bool, int, float, str))


def dump(v, indent):
    pad = ' ' * indent
    if isinstance(v, dict):
        if not v:
            return '{}'
        items = [f'{pad} {json.dumps(k, ensure_ascii=False)}: {dump(x, indent + 1)}' for k, x in v.items()]
        return '{\n' + ',\n'.join(items) + '\n' + pad + '}'
    if isinstance(v, list):
        if not v:
            return '[]'
        if all(plain(x) for x in v):
            one = '[' + ', '.join(json.dumps(x, ensure_ascii=False) for x in v) + ']'
            if indent + len(one) <= WIDTH:
                return one
        items = [f'{pad} {dump(x, indent + 1)}' for x in v]
        return '[\n' + ',\n'.join(items) + '\n' + pad + ']'
    return json.dumps(v, ensure_ascii=False)


def formatted(text):
    return dump(json.loads(text), 0) + '\n'


def files(args):
    for a in args:
        if os.path.isdir(a):
            for d, _, names in sorted(os.walk(a)):
                for n in sorted(names):
                    if n.endswith('.json'):
                        yield os.path.join(d, n)
        else:
            yield a


def main(argv):
    check = '--check' in argv
    args = [a for a in argv if a != '--check']
    if not args:
        args = [os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content')]
    bad = 0
    for path in files(args):
        with open(path, encoding='utf-8') as f:
            text = f.read()
        try:
            out = formatted(text)
        except json.JSONDecodeError as e:
            print(f'{path}: not JSON: {e}')
            bad += 1
            continue
        if out == text:
            continue
        if check:
            print(f'{path}: not formatted (tools/format_content.py {path})')
            bad += 1
        else:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(out)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

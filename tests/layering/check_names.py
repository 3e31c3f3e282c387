#!/usr/bin/env python3
"""Naming rules of the C++ sources, checked by CTest.

namespaces  Every source file under common/, calc/, app/ and tools/ opens at
            file scope only the namespace of its folder: "mirvo::" followed by
            the folder path below the top folder (common/text -> mirvo::text,
            app/ui/fmt -> mirvo::ui::fmt), and mirvo::tools for all of tools/.
            Namespaces nested in it, anonymous namespaces and std are allowed,
            and so are blocks that only forward-declare classes of another
            folder's namespace. calc/include (the C header) has no namespace.

method_casing
            Functions and methods declared in the headers of those folders
            are lowerCamelCase. Exceptions: names spelled by an outside
            contract (every identifier of calc/include: the COM interface
            methods and OLE helpers; the C exports MV*, PF*, RL*, Dll*),
            macros, and the older names listed in LEGACY below, which still
            wait for a rename (their lowerCamel form names something else).

Prints one line per violation (file, line, what it opens, what it should) and
exits 1 when there is any.
"""
import os
import re
import sys

TOPS = ('common', 'calc', 'app', 'tools')
ID = r'[A-Za-z_]\w*'


def expected_namespace(rel):
    parts = rel.split('/')
    top, dirs = parts[0], parts[1:-1]
    if top == 'tools':
        return 'mirvo::tools'
    if top == 'calc' and dirs[:1] == ['include']:
        return None
    return '::'.join(['mirvo'] + dirs)


def code_only(text):
    """The text with comments and string/char literals blanked (same offsets)."""
    out = list(text)
    i, n = 0, len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != '\n':
                out[k] = ' '
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif (m := re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', text[i:i + 40])) and \
                (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            end = ')' + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            blank(i, j)
            i = j
        elif text[i] == '"' or (text[i] == "'" and not (i > 0 and text[i - 1].isalnum())):
            q = text[i]
            j = i + 1
            while j < n and text[j] != q and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            blank(i, j + 1)
            i = j + 1
        else:
            i += 1
    return ''.join(out)


def file_scope_namespaces(code):
    """(name, offset of the keyword, body) of each namespace block at file scope."""
    found, stack = [], []
    for m in re.finditer(r'\bnamespace\s+(' + ID + r'(?:\s*::\s*' + ID + r')*)?\s*\{|[{}]', code):
        if m.group(0).startswith('namespace'):
            stack.append((len(stack) == 0, re.sub(r'\s', '', m.group(1) or ''), m.start(), m.end()))
        elif m.group(0) == '{':
            stack.append((False, None, m.start(), m.end()))
        elif stack:
            top, name, start, body = stack.pop()
            if top and name is not None:
                found.append((name, start, code[body:m.start()]))
    return found


FORWARD_ONLY = re.compile(r'(\s*((class|struct)\s+' + ID + r'\s*;|enum\s+class\s+' + ID + r'\s*(:\s*[\w:]+\s*)?;))*\s*')


def sources(root):
    for top in TOPS:
        for d, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if f.endswith(('.h', '.cpp')):
                    yield os.path.relpath(os.path.join(d, f), root)


def check_namespaces(root):
    files = sorted(sources(root))
    folder_namespaces = {expected_namespace(f) for f in files} - {None}
    bad = []
    for rel in files:
        want = expected_namespace(rel)
        code = code_only(open(os.path.join(root, rel), encoding='utf-8').read())
        for name, at, body in file_scope_namespaces(code):
            if name in ('', 'std') or name.startswith('std::'):
                continue
            if want and (name == want or name.startswith(want + '::')):
                continue
            if name in folder_namespaces and FORWARD_ONLY.fullmatch(body):
                continue
            line = code.count('\n', 0, at) + 1
            should = want if want else 'no namespace (C header)'
            bad.append(f'{rel}:{line}: opens namespace {name}; the namespace of this folder is {should}')
    return bad


# PascalCase functions that still wait for their lowerCamel name: none.
LEGACY = set()

KEYWORDS = {'return', 'new', 'delete', 'throw', 'else', 'case', 'co_return', 'co_yield', 'typename',
            'goto', 'sizeof', 'alignof', 'decltype', 'operator', 'using', 'namespace', 'template'}
DECL = re.compile(r'(?:\b(\w+)|[>*&])\s*[*&]*\s+(~?[A-Z]\w*)\s*\(')


def check_method_casing(root):
    contract = set()
    inc = os.path.join(root, 'calc', 'include')
    for f in os.listdir(inc):
        contract |= set(re.findall(ID, open(os.path.join(inc, f), encoding='utf-8').read()))
    bad = []
    for rel in sorted(sources(root)):
        if not rel.endswith('.h') or rel.startswith('calc/include/'):
            continue
        code = code_only(open(os.path.join(root, rel), encoding='utf-8').read())
        classes = set(re.findall(r'\b(?:class|struct)\s+(' + ID + r')', code))
        for m in DECL.finditer(code):
            before, name = m.group(1), m.group(2)
            if before in KEYWORDS or name.startswith('~'):
                continue
            if re.match(r'[TEIF][A-Z]', name) or re.fullmatch(r'[A-Z0-9_]+', name) or name in classes:
                continue  # types (constructors, casts) and macros
            if re.match(r'(MV|PF|RL|Dll)[A-Z]', name) or name in contract or name in LEGACY:
                continue
            if not re.search(r'[a-z]', name):
                continue
            line = code.count('\n', 0, m.start(2)) + 1
            want = name[0].lower() + name[1:]
            bad.append(f'{rel}:{line}: {name} is PascalCase; functions and methods are lowerCamelCase ({want})')
    return bad


def main():
    checks = {'namespaces': check_namespaces, 'method_casing': check_method_casing}
    if len(sys.argv) != 3 or sys.argv[1] not in checks:
        sys.exit('usage: check_names.py namespaces|method_casing SOURCE_DIR')
    bad = checks[sys.argv[1]](sys.argv[2])
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()

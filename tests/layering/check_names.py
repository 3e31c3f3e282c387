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

fields      The private and protected data members of classes and structs
            begin with F and a capital or digit (FError, FInputs). Public
            data (the plain records of the engine and the program, the child
            widgets tests reach) is not checked, nor static members and
            constants. NOT_YET lists the files whose classes still wait for
            the rename, each with the reason.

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


# Files whose private fields keep their older names for now, with the reason.
NOT_YET = {
    # The merged schedule's writer; renamed with the portfolio's rework.
    'calc/portfolio/portfolio_plan.cpp',
}

QT_MACROS = re.compile(r'\b(?:Q_OBJECT|Q_GADGET|Q_(?:DISABLE_COPY(?:_MOVE)?|ENUMS?|FLAGS?|INTERFACES|DECLARE_\w+)'
                       r'\s*\([^()]*\)|Q_PROPERTY\s*\((?:[^()]|\([^()]*\))*\))')
ACCESS = re.compile(r'\b(public|private|protected)\s*(?:Q_SLOTS|slots)?\s*:(?!:)|\b(?:signals|Q_SIGNALS)\s*:')
NOT_DATA = re.compile(r'(using|typedef|friend|static|enum|class|struct|union|template|static_assert|'
                      r'(?:inline|constexpr)\s+static)\b')


def without_templates(text):
    """The text with its template argument lists blanked, innermost first."""
    while True:
        new = re.sub(r'<[^<>;{}]*>', lambda m: ' ' * len(m.group(0)), text)
        if new == text:
            return text
        text = new


def class_bodies(code):
    """(class or struct, name, offset of the body, body) of every class defined."""
    head = re.compile(r'\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\s*\([^)]*\)\s*)?(' + ID +
                      r')(?:\s*::\s*' + ID + r')*\s*(?:final\s*)?(?::[^;{()]*)?\{')
    for m in head.finditer(code):
        depth, i = 1, m.end()
        while i < len(code) and depth:
            depth += {'{': 1, '}': -1}.get(code[i], 0)
            i += 1
        yield m.group(1), m.group(2), m.end(), code[m.end():i - 1]


def top_level_parts(text, sep=','):
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        depth += 1 if ch in '([{' else -1 if ch in ')]}' else 0
        if ch == sep and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    return parts + [text[start:]]


def data_members(kind, body):
    """(access, name, offset in body) of the data members declared in a class body."""
    body = QT_MACROS.sub(lambda m: ' ' * len(m.group(0)), body)
    access = 'private' if kind == 'class' else 'public'
    statements = []  # (access, text, offset)
    i, depth, start = 0, 0, 0
    while i < len(body):
        ch = body[i]
        if depth == 0 and not body[start:i].strip() and (i == 0 or not (body[i - 1].isalnum() or body[i - 1] == '_')):
            m = ACCESS.match(body, i)
            if m:
                access = m.group(1) or 'signals'
                i = start = m.end()
                continue
        if ch == '{' and depth == 0 and '(' in without_templates(body[start:i]) and \
                not body[start:i].rstrip().endswith('='):
            # A function body: the declaration ends with its closing brace.
            d, i = 1, i + 1
            while i < len(body) and d:
                d += {'{': 1, '}': -1}.get(body[i], 0)
                i += 1
            start = i
            continue
        depth += 1 if ch == '{' else -1 if ch == '}' else 0
        if ch == ';' and depth == 0:
            statements.append((access, body[start:i], start))
            start = i + 1
        i += 1
    found = []
    for acc, text, at in statements:
        decl = without_templates(text).strip()
        if not decl or NOT_DATA.match(decl) or 'operator' in decl:
            continue
        at += len(text) - len(text.lstrip())
        if '(' in re.split(r'=|\{', decl, maxsplit=1)[0]:
            pointer = re.search(r'\(\s*[*&]\s*(' + ID + r')\s*\)\s*\(', decl)  # void (*FCallback)(int)
            if pointer:
                found.append((acc, pointer.group(1), at))
            continue  # a function
        for part in top_level_parts(decl):
            part = re.split(r'=|\{', part, maxsplit=1)[0]
            part = re.sub(r'\[[^\]]*\]|:\s*\d+\s*$', ' ', part)  # arrays, bit fields
            names = re.findall(ID, part)
            if names:
                found.append((acc, names[-1], at))
    return found


def check_fields(root):
    bad = []
    for rel in sorted(sources(root)):
        if rel in NOT_YET or rel.startswith('calc/include/'):
            continue
        with open(os.path.join(root, rel), encoding='utf-8') as f:
            code = code_only(f.read())
        for kind, name, at, body in class_bodies(code):
            for access, field, offset in data_members(kind, body):
                if access in ('private', 'protected') and not re.match(r'F[A-Z0-9]', field):
                    line = code.count('\n', 0, at + offset) + 1
                    bad.append(f'{rel}:{line}: {access} field {name}::{field} lacks the F prefix '
                               f'(F{field[0].upper()}{field[1:]})')
    return bad


def main():
    checks = {'namespaces': check_namespaces, 'method_casing': check_method_casing, 'fields': check_fields}
    if len(sys.argv) != 3 or sys.argv[1] not in checks:
        sys.exit('usage: check_names.py namespaces|method_casing|fields SOURCE_DIR')
    bad = checks[sys.argv[1]](sys.argv[2])
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()

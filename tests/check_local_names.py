#!/usr/bin/env python3
"""Fails when two files of one library or test program each define a
function of their own (in an anonymous namespace, or static) under the same
name. The build compiles a folder's files in groups, one group as one file:
two such functions then meet, and where their parameters differ a call in
one file can quietly take the other's function. Constants and types of the
same name do not compile together, so the build itself shows them.

    tests/check_local_names.py [source root]
"""
import collections
import glob
import os
import re
import sys

# Libraries: the folder's files and those one folder down, as the build
# takes them; each folder under drivers/ is a library of its own. Test
# programs: every file under the folder.
FOLDERS = ['platform', 'res', 'imaging', 'media', 'camera', 'measure', 'app', 'view', 'dialogs', 'shell']
NOT_FUNCTIONS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch', 'alignof', 'decltype',
                 'static_assert', 'TEST', 'TEST_F', 'TEST_P', 'INSTANTIATE_TEST_SUITE_P'}
# GoogleTest finds a parameter's printer by its type: one per type is meant.
OVERLOADS_MEANT = {'PrintTo'}
# Files compiled on their own (their own instruction-set options).
ALONE = re.compile(r'(Avx2|Sse41|Ssse3)\.cpp$')


def without_comments_and_texts(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', '""', text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])+'", "''", text)
    return re.sub(r'^\s*#.*$', '', text, flags=re.M)


def file_scope(text):
    """The text outside every function and class body; \x01 and \x02 mark
    where an anonymous namespace opens and closes."""
    out, stack = [], []
    for i, c in enumerate(text):
        inside = 'o' in stack
        if c == '{':
            if inside:
                stack.append('o')
                continue
            before = text[max(0, i - 60):i]
            if re.search(r'\bnamespace\s*$', before):
                stack.append('a')
                out.append('\x01')
            elif re.search(r'\bnamespace\s+[\w:]+\s*$', before) or re.search(r'extern\s*""\s*$', before):
                stack.append('n')
                out.append(';')
            else:
                stack.append('o')
                out.append('{')
        elif c == '}':
            kind = stack.pop() if stack else 'n'
            if kind == 'a':
                out.append('\x02;')
            elif kind == 'n':
                out.append(';')
            elif 'o' not in stack:
                out.append('}')
        elif not inside:
            out.append(c)
    return ''.join(out)


def defined_functions(declarations):
    names = set()
    for statement in re.split(r';|\{\}', declarations):
        statement = statement.strip()
        match = re.search(r'(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?'
                          r'(?:->\s*[\w:<>\s,*&]+)?\s*$', statement)
        if not match or match.group(1) in NOT_FUNCTIONS or '=' in statement.split('(')[0]:
            continue
        if re.match(r'(?:template\s*<.*>\s*)?(?:struct|class|union|enum|using|typedef)\b', statement):
            continue
        names.add(match.group(1))
    return names


def local_functions(path):
    with open(path, errors='replace') as source:
        scope = file_scope(without_comments_and_texts(source.read()))
    names = set()
    for block in re.findall(r'\x01(.*?)\x02', scope, re.S):
        names |= defined_functions(block)
    outside = re.sub(r'\x01.*?\x02', '', scope, flags=re.S)
    for statement in re.split(r';|\{\}', outside):
        statement = statement.strip()
        if statement.startswith('static '):
            names |= defined_functions(statement[len('static '):] + ';')
    return names - OVERLOADS_MEANT


def libraries(root):
    drivers = sorted(os.path.relpath(d, root) for d in glob.glob(f'{root}/drivers/*/') if os.path.isdir(d))
    return FOLDERS + drivers


def groups(root):
    found = {}
    for library in libraries(root):
        files = glob.glob(f'{root}/{library}/*.cpp') + glob.glob(f'{root}/{library}/*/*.cpp')
        found[library] = [f for f in files if not f.endswith('/main.cpp')]
    found['tests/support'] = glob.glob(f'{root}/tests/support/*.cpp')
    for folder in sorted(glob.glob(f'{root}/tests/*/')):
        name = os.path.basename(folder.rstrip('/'))
        if name not in ('support', 'data', 'fuzz'):
            found['tests/' + name] = glob.glob(f'{folder}**/*.cpp', recursive=True)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    clashes = 0
    for group, files in sorted(groups(root).items()):
        where = collections.defaultdict(list)
        for path in sorted(files):
            if not ALONE.search(path):
                for name in local_functions(path):
                    where[name].append(os.path.relpath(path, root))
        for name, paths in sorted(where.items()):
            if len(paths) > 1:
                clashes += 1
                print(f'{group}: {name}() is defined in {", ".join(paths)}')
    if clashes:
        print(f'{clashes} file-local function names are defined in more than one file of a library or '
              'test program: give each its own name, or share one function through a header.')
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())

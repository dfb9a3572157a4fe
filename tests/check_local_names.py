#!/usr/bin/env python3
"""Fails when two files of one library or test program each keep a name to
themselves under the same name: a function, variable or constant, a type
(class, struct, union, enum, alias), an enumerator of an unscoped enum, a
namespace alias or a macro. The build compiles a folder's files in groups,
one group as one file, and which files meet depends on how many there are:
two such names then clash (a type or constant defined twice), or where two
functions' parameters differ, a call in one file quietly takes the other's.

A name is kept to a file when it is declared in its anonymous namespace, or
at namespace scope as static, const or constexpr (not inline, not extern),
or is a type, alias or macro the file defines for itself.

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
NOT_NAMES = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch', 'alignof', 'decltype',
             'static_assert', 'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST', 'TYPED_TEST_SUITE',
             'INSTANTIATE_TEST_SUITE_P', 'Q_DECLARE_METATYPE', 'operator'}
# GoogleTest finds a parameter's printer by its type: one per type is meant.
OVERLOADS_MEANT = {'PrintTo'}
# Files compiled on their own: their own instruction-set options, or OpenCV's
# headers (see cmake/ZmUnity.cmake).
ALONE_NAME = re.compile(r'(Avx2|Sse41|Ssse3)\.cpp$')
ALONE_TEXT = re.compile(r'^\s*#\s*include\s*<opencv2/', re.M)

TYPE_KEYS = r'(?:struct|class|union|enum\s+class|enum\s+struct|enum)'
IDENT = r'[A-Za-z_]\w*'


def without_comments_and_texts(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', '""', text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])+'", "''", text)
    return text


def own_macros(text):
    """Macros the file defines and does not take back."""
    text = re.sub(r'\\\n', ' ', text)
    defined = re.findall(r'^\s*#\s*define\s+(' + IDENT + ')', text, re.M)
    undefined = set(re.findall(r'^\s*#\s*undef\s+(' + IDENT + ')', text, re.M))
    return {name for name in defined if name not in undefined}


def without_preprocessor(text):
    text = re.sub(r'\\\n', ' ', text)
    return re.sub(r'^\s*#.*$', '', text, flags=re.M)


def file_scope(text):
    """The text outside every function and class body. \x01 and \x02 mark
    where an anonymous namespace opens and closes; an unscoped enum's body
    stays, between \x03 and \x04; {} stands for every other body. Braces
    inside parentheses (an initializer list among a call's arguments) are
    part of the expression and left out."""
    out, stack, parens = [], [], 0
    for i, c in enumerate(text):
        inside = any(kind in 'oex' for kind in stack)
        if c == '{':
            if inside:
                stack.append('o')
                if stack[-2] == 'e':
                    out.append('{')
                continue
            before = text[max(0, i - 200):i]
            if parens > 0:
                stack.append('x')
            elif re.search(r'\bnamespace\s*$', before):
                stack.append('a')
                out.append('\x01')
            elif re.search(r'\bnamespace\s+[\w:]+\s*$', before) or re.search(r'extern\s*""\s*$', before):
                stack.append('n')
                out.append(';')
            elif re.search(r'\benum\s+(?!class\b|struct\b)(?:' + IDENT + r')?\s*(?::\s*[\w:\s]+)?$', before):
                stack.append('e')
                out.append('\x03')
            else:
                stack.append('o')
                out.append('{')
        elif c == '}':
            kind = stack.pop() if stack else 'n'
            if kind == 'a':
                out.append('\x02;')
            elif kind == 'n':
                out.append(';')
            elif kind == 'e':
                out.append('\x04{}')
            elif kind == 'x':
                pass
            elif not any(k in 'oex' for k in stack):
                out.append('}')
            elif stack[-1] == 'e':
                out.append('}')
        elif not inside or stack[-1] == 'e':
            if not inside:
                parens += {'(': 1, ')': -1}.get(c, 0)
            out.append(c)
    return ''.join(out)


def without_templates_and_attributes(statement):
    statement = re.sub(r'\[\[.*?\]\]', ' ', statement)
    while True:
        match = re.match(r'\s*template\s*<', statement)
        if not match:
            return statement.strip()
        depth, at = 1, match.end()
        while at < len(statement) and depth:
            depth += {'<': 1, '>': -1}.get(statement[at], 0)
            at += 1
        statement = statement[at:]


def top_level(text, stop):
    """The first character of stop outside (), [], <> and {}, or -1."""
    depth = 0
    for at, c in enumerate(text):
        if c in '([<{':
            depth += 1
        elif c in ')]>}':
            depth = max(0, depth - 1)
        elif depth == 0 and c in stop:
            return at
    return -1


def declared_names(statement, body, in_anonymous):
    """The names a file keeps to itself that one statement at namespace
    scope declares; body tells whether a {} body ended it."""
    enumerators = []
    for block in re.findall(r'\x03(.*?)\x04', statement, re.S):
        enumerators += [m.group(1) for piece in block.split(',')
                        if (m := re.match(r'\s*(' + IDENT + ')', piece))]
    statement = re.sub(r'\x03.*?\x04', '', statement, flags=re.S)
    statement = without_templates_and_attributes(statement)
    if not statement:
        return set(enumerators)
    words = set(re.findall(IDENT, statement.split('(')[0].split('=')[0]))
    local = in_anonymous or bool(words & {'static', 'const', 'constexpr'}) and not words & {'extern', 'inline'}

    match = re.match(r'(?:typedef\s+)?' + TYPE_KEYS + r'\s+(' + IDENT + r')\s*(?:final\s*)?(?::[^:].*)?$',
                     statement, re.S)
    if match and (body or statement.startswith('typedef')):
        names = {match.group(1)} if not statement.startswith('typedef') else set()
        if statement.startswith('typedef'):
            names.add(re.findall(IDENT, statement)[-1])
        return names | set(enumerators)
    if match or re.match(TYPE_KEYS + r'\s*$', statement):
        return set(enumerators)  # a declaration only, or an unnamed type
    if match := re.match(r'using\s+(' + IDENT + r')\s*=', statement):
        return {match.group(1)}
    if match := re.match(r'namespace\s+(' + IDENT + r')\s*=', statement):
        return {match.group(1)}
    if statement.startswith('typedef'):
        name = re.search(r'\(\s*\*\s*(' + IDENT + r')\s*\)', statement) or re.search(
            r'(' + IDENT + r')\s*(?:\[[^\]]*\]\s*)*$', statement)
        return {name.group(1)} if name else set()
    if re.match(r'(?:using|friend|extern\s+template|template)\b', statement):
        return set()

    if statement.count('(') != statement.count(')'):
        return set()  # cut at a brace inside an expression (a macro's arguments, say)
    equals = top_level(statement, '=')
    head = statement if equals < 0 else statement[:equals]
    # A function: a name and its parameters, perhaps const, noexcept or a
    # trailing return type; not a variable whose initializer has brackets.
    function = re.search(r'(' + IDENT + r'(?:::' + IDENT + r')*)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?'
                         r'(?:noexcept\s*)?(?:->\s*[\w:<>\s,*&]+)?\s*$', head)
    if function and equals < 0:
        name = function.group(1)
        # A function outside the anonymous namespace is the file's own only
        # when static (a const return type does not make it so).
        if '::' in name or name in NOT_NAMES or not (in_anonymous or 'static' in words):
            return set()
        before = head[:function.start()].strip()
        if not before and not in_anonymous:
            return set()  # a macro's use
        return {name}
    # A variable: the last name before its initializer or array bounds,
    # and the names of the declarators after it (int a = 1, b = 2).
    if not local:
        return set()
    later = later_declarators(statement)
    head = re.sub(r'(\[[^\]]*\]\s*)+$', '', head.strip())
    head = re.sub(r'\([^()]*\)\s*$', '', head) if not function else head
    if match := re.search(r'(?<!::)\b(' + IDENT + r')\s*$', head):
        name = match.group(1)
        before = head[:match.start()]
        if name not in NOT_NAMES and before.strip() and not before.rstrip().endswith('::'):
            return {name} | later
    return set()


def later_declarators(statement):
    """The names of a declaration's declarators after its first one: the
    pieces after each comma outside brackets (template arguments among them,
    up to the first initializer)."""
    pieces, depth, angles, start, initialized = [], 0, 0, 0, False
    for at, c in enumerate(statement):
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth = max(0, depth - 1)
        elif c == '<' and not initialized:
            angles += 1
        elif c == '>' and not initialized:
            angles = max(0, angles - 1)
        elif c == '=' and depth == 0 and angles == 0:
            initialized = True
        elif c == ',' and depth == 0 and angles == 0:
            pieces.append(statement[start:at])
            start = at + 1
    pieces.append(statement[start:])
    names = set()
    for piece in pieces[1:]:
        if match := re.match(r'\s*[*&\s]*(' + IDENT + r')\s*(?:\[|=|\{|$)', piece):
            names.add(match.group(1))
    return names


def local_names(path):
    with open(path, errors='replace') as source:
        text = without_comments_and_texts(source.read())
    names = set(own_macros(text))
    scope = file_scope(without_preprocessor(text))
    depth = 0
    # Pair each statement with the delimiter that ended it.
    parts = re.split(r'(\x01|\x02|;|\{\})', scope)
    for at in range(0, len(parts), 2):
        statement = parts[at].strip()
        ender = parts[at + 1] if at + 1 < len(parts) else ';'
        if statement:
            names |= declared_names(statement, ender == '{}', depth > 0)
        if ender == '\x01':
            depth += 1
        elif ender == '\x02':
            depth -= 1
    return names - OVERLOADS_MEANT - NOT_NAMES


def compiled_alone(path):
    if ALONE_NAME.search(path):
        return True
    with open(path, errors='replace') as source:
        return bool(ALONE_TEXT.search(source.read()))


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
            if not compiled_alone(path):
                for name in local_names(path):
                    where[name].append(os.path.relpath(path, root))
        for name, paths in sorted(where.items()):
            if len(paths) > 1:
                clashes += 1
                print(f'{group}: {name} is kept to itself by {", ".join(paths)}')
    if clashes:
        print(f'{clashes} names that a file keeps to itself are defined in more than one file of a library or '
              'test program: give each its own name, or share one definition through a header.')
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())

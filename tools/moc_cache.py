#!/usr/bin/env python3
"""Runs Qt's moc for CMake's automatic moc, keeping each output in a cache.

A new checkout or build folder runs moc afresh on every header with Q_OBJECT
(for the dialogs alone over a minute of processor time on two cores), and the
compiler cache holds only compiler output. Called as moc is called, this
looks for an output made before from the same header, the same options and
the same included files (the system's by size and time, the others by their
text), and otherwise runs moc and keeps what it wrote.

  moc_cache.py <moc> <moc's arguments...>
The cache folder and the umask of what is made there come from the file
$ZM_MOC_SETTINGS (rows "cache <folder>" and "umask <octal>", written when
the build is configured); $ZM_MOC_CACHE, where set, names the folder instead.
Without a folder moc runs as it is. With a umask (a cache that the users of
a group share), folders and files made in the cache are the group's to read
and write as far as it allows.
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

BASE_MARK = "@ZM_ROOT@"


def arguments_of(args):
    """The output, dependency file and input of a header's moc call, or None."""
    output = dep_file = None
    inputs = []
    i = 0
    while i < len(args):
        a = args[i]
        if a == "-o" and i + 1 < len(args):
            output = args[i + 1]
            i += 2
            continue
        if a == "--output-dep-file":
            dep_file = ""
        elif a.startswith("--dep-file-path="):
            dep_file = a.split("=", 1)[1]
        elif a == "--collect-json":
            return None  # merges several JSON files: left to moc
        elif a in ("--include", "-f", "-b", "--prefix") and i + 1 < len(args):
            i += 2
            continue
        elif not a.startswith("-"):
            inputs.append(a)
        i += 1
    if output is None or dep_file is None or len(inputs) != 1:
        return None
    return output, dep_file or output + ".d", inputs[0]


def file_key(path):
    """The system's files by size and time, every other by its text."""
    try:
        if path.startswith("/usr/"):
            st = os.stat(path)
            return "%d:%d" % (st.st_size, st.st_mtime_ns)
        with open(path, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()
    except OSError:
        return None


def relative(text, root):
    return text.replace(root, BASE_MARK)


def absolute(text, root):
    return text.replace(BASE_MARK, root)


def dependencies(dep_text):
    """The files a make-style dependency file lists after its target."""
    body = dep_text.replace("\\\n", " ")
    _, _, files = body.partition(": ")
    return [f for f in files.split() if f]


def settings():
    """The cache folder and the umask (None: the caller's) to make it with."""
    cache, mask = "", None
    try:
        with open(os.environ.get("ZM_MOC_SETTINGS", ""), encoding="utf-8") as f:
            for line in f:
                name, _, value = line.rstrip("\n").partition(" ")
                if name == "cache":
                    cache = value
                elif name == "umask" and value:
                    mask = int(value, 8)
    except (OSError, ValueError):
        pass
    return os.environ.get("ZM_MOC_CACHE", cache), mask


def write_atomic(path, data, mask=None):
    """Replaces path by a file of data, its folders and itself made as a plain
    write under umask mask (None: the process's) makes them."""
    kept = os.umask(0)
    mask = kept if mask is None else mask
    os.umask(mask)
    try:
        folder = os.path.dirname(path) or "."
        os.makedirs(folder, exist_ok=True)
        fd, temp = tempfile.mkstemp(dir=folder, prefix=".moc-cache-")
        os.fchmod(fd, 0o666 & ~mask)
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(temp, path)
    finally:
        os.umask(kept)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: moc_cache.py <moc> <arguments...>")
    moc, args = sys.argv[1], sys.argv[2:]
    cache, mask = settings()
    root = os.environ.get("ZM_ROOT", "")
    call = arguments_of(args)
    if not cache or not root or call is None:
        os.execv(moc, [moc] + args)
    output, dep_file, source = call
    st = os.stat(moc)
    with open(source, "rb") as f:
        header = f.read()
    key = hashlib.sha256(json.dumps([moc, st.st_size, st.st_mtime_ns, relative(" ".join(args), root)]).encode()
                         + b"\0" + header).hexdigest()
    entry = os.path.join(cache, key[:2], key[2:] + ".json")
    try:
        with open(entry, encoding="utf-8") as f:
            kept = json.load(f)
        if all(file_key(absolute(p, root)) == k for p, k in kept["files"].items()):
            write_atomic(output, absolute(kept["output"], root).encode("utf-8"))
            write_atomic(dep_file, absolute(kept["deps"], root).encode("utf-8"))
            return 0
    except (OSError, ValueError, KeyError):
        pass
    result = subprocess.run([moc] + args)
    if result.returncode != 0:
        return result.returncode
    try:
        with open(output, encoding="utf-8") as f:
            made = f.read()
        with open(dep_file, encoding="utf-8") as f:
            deps = f.read()
        files = {}
        for path in dependencies(deps):
            k = file_key(path)
            if k is None:
                return 0
            files[relative(path, root)] = k
        write_atomic(entry, json.dumps({"files": files, "output": relative(made, root),
                                        "deps": relative(deps, root)}).encode("utf-8"), mask)
    except (OSError, UnicodeDecodeError):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

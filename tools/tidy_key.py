"""Prints the key under which tools/lint.sh keeps clang-tidy's clean result for one source file
(tidy_key.py BUILD-DIR FILE, from the tree's root): a digest of everything clang-tidy reads for
it, which is clang-tidy itself (its version), its configuration, the file's compile command
and the bytes of every file the compiler reads for it (clang's dependency list for that
command). This tree's own path is taken out of the commands and the paths, so that every clone
of it shares the results: a file is checked again exactly when something it reads has
changed."""
import hashlib
import json
import os
import shlex
import subprocess
import sys

build, source = sys.argv[1], os.path.realpath(sys.argv[2])
root = os.getcwd()


def tree_free(text):
    return text.replace(root, "@")


with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
    entry = next((e for e in json.load(commands)
                  if os.path.realpath(os.path.join(e["directory"], e["file"])) == source), None)
if entry is None:
    # Not built with this folder's presets (the fuzzer): clang-tidy borrows a neighbour's
    # command, whose inputs are not known here.
    sys.exit(1)
words = entry.get("arguments") or shlex.split(entry["command"])

# The command without what only names its outputs, which the dependency list replaces.
flags = []
skip_next = False
for word in words[1:]:
    if skip_next:
        skip_next = False
    elif word in ("-o", "-MF", "-MT", "-MQ"):
        skip_next = True
    elif word not in ("-c", "-MD", "-MMD"):
        flags.append(word)

listed = subprocess.run(["clang++", *flags, "-M", "-MF", "-", "-MT", "deps"],
                        cwd=entry["directory"], check=True, capture_output=True, text=True).stdout
# "deps: a.cpp b.h \" lines; a path's own spaces are escaped with a backslash.
files = shlex.split(listed.replace("\\\n", " ").replace("\\ ", "\0"))[1:]

key = hashlib.sha256()
for part in (subprocess.run(["clang-tidy", "--version"], check=True, capture_output=True,
                            text=True).stdout,
             open(".clang-tidy", encoding="utf-8").read(),
             tree_free(" ".join(flags))):
    key.update(part.encode() + b"\0")
for name in files:
    path = os.path.realpath(os.path.join(entry["directory"], name.replace("\0", " ")))
    key.update(tree_free(path).encode() + b"\0")
    with open(path, "rb") as read:
        key.update(hashlib.sha256(read.read()).digest())
print(key.hexdigest())

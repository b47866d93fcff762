#!/usr/bin/env python3
"""Every VST 2 library must export exactly VSTPluginMain and main, every
CLAP library (.clap) exactly clap_entry, and every VST 3 bundle's library
(NAME.vst3/Contents/<arch>/NAME.so or NAME.vst3) exactly GetPluginFactory and
its platform's module entry and exit.

Reads the export tables of the linux, win64 and win32 builds: the dynamic
symbol table of each .so (nm -D --defined-only) and the export directory of
each DLL (objdump -p). Anything else of ours that leaked could bind two
plug-ins in one host process to each other's code.
Exit 77 (skipped) when a build is missing, unless QUORVEX_REQUIRE_ALL_BUILDS=1.
"""
import os
import re
import subprocess
import sys

VST2 = {"VSTPluginMain", "main"}
CLAP = {"clap_entry"}
VST3_LINUX = {"GetPluginFactory", "ModuleEntry", "ModuleExit"}
VST3_WINDOWS = {"GetPluginFactory", "InitDll", "ExitDll"}
SKIP = 77


def so_exports(path):
    out = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True,
                         text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] in "TtWwDdBbRrVvi" and parts[1].isupper():
            names.add(parts[2].split("@")[0])
    return names


def dll_exports(path, objdump):
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True,
                         check=True).stdout
    names = set()
    in_table = False
    for line in out.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_table = True
            continue
        if in_table:
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)", line)
            if not m:
                if line.strip() == "":
                    break
                continue
            names.add(m.group(1))
    return names


def main():
    root = sys.argv[1]
    require = os.environ.get("QUORVEX_REQUIRE_ALL_BUILDS") == "1"
    win64 = lambda p: dll_exports(p, "x86_64-w64-mingw32-objdump")
    win32 = lambda p: dll_exports(p, "i686-w64-mingw32-objdump")
    builds = [
        ("linux", ".so", so_exports, VST2),
        ("win64", ".dll", win64, VST2),
        ("win32", ".dll", win32, VST2),
        ("linux", ".clap", so_exports, CLAP),
        ("win64", ".clap", win64, CLAP),
        ("win32", ".clap", win32, CLAP),
    ]
    failures = []
    checked = 0
    missing = []
    for name, ext, reader, expected in builds:
        folder = os.path.join(root, "build", name, "plugins")
        libs = sorted(f for f in os.listdir(folder) if f.endswith(ext)) if os.path.isdir(folder) else []
        if not libs:
            missing.append(name + ext)
            continue
        for lib in libs:
            got = reader(os.path.join(folder, lib))
            checked += 1
            if got != expected:
                extra = sorted(got - expected)
                lacking = sorted(expected - got)
                failures.append(f"{name}/{lib}: extra {extra[:10]}{' ...' if len(extra) > 10 else ''}"
                                f" missing {lacking}")
            else:
                print(f"ok {name}/{lib}: {sorted(got)}")
    vst3 = [
        ("linux", "x86_64-linux", ".so", so_exports, VST3_LINUX),
        ("win64", "x86_64-win", ".vst3", win64, VST3_WINDOWS),
        ("win32", "x86-win", ".vst3", win32, VST3_WINDOWS),
    ]
    for name, arch, ext, reader, expected in vst3:
        folder = os.path.join(root, "build", name, "plugins")
        bundles = sorted(f for f in os.listdir(folder) if f.endswith(".vst3")) if os.path.isdir(folder) else []
        if not bundles:
            missing.append(name + " .vst3")
            continue
        for bundle in bundles:
            # The library's stem is the bundle's.
            lib = os.path.join(folder, bundle, "Contents", arch, bundle[:-len(".vst3")] + ext)
            if not os.path.isfile(lib):
                failures.append(f"{name}/{bundle}: no {os.path.relpath(lib, folder)}")
                continue
            got = reader(lib)
            checked += 1
            if got != expected:
                failures.append(f"{name}/{bundle}: extra {sorted(got - expected)[:10]}"
                                f" missing {sorted(expected - got)}")
            else:
                print(f"ok {name}/{bundle}: {sorted(got)}")
    for f in failures:
        print("FAIL", f)
    if failures:
        return 1
    if missing:
        print("builds not found:", ", ".join(missing))
        return 1 if require else SKIP
    print(f"{checked} libraries export exactly {sorted(VST2)}, as .clap {sorted(CLAP)}, "
          f"in .vst3 bundles {sorted(VST3_LINUX)} or {sorted(VST3_WINDOWS)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

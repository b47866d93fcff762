#!/usr/bin/env python3
"""Writes the markdown table of tools/bench.sh from the two benchmarks'
tab-separated results (name, median ns, minimum ns, ratio, floor)."""
import argparse
import datetime
import platform


def read(path):
    rows = {}
    order = []
    with open(path) as f:
        for line in f:
            name, median, minimum, ratio, floor = line.rstrip("\n").split("\t")
            rows[name] = (float(median), float(minimum), float(ratio), floor)
            order.append(name)
    return rows, order


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("floor_tsv")
    ap.add_argument("host_tsv")
    ap.add_argument("--commit", default="")
    ap.add_argument("--plugins", default="")
    ap.add_argument("--load", default="")
    a = ap.parse_args()
    floor, floor_order = read(a.floor_tsv)
    host, _ = read(a.host_tsv)

    print("# Speed: ns per stereo frame and ratio to the floor")
    print()
    print(f"- commit {a.commit}, {datetime.date.today()}, {cpu_name()}")
    print(f"- plug-ins timed through the host: `{a.plugins}`")
    print(f"- load average before / after: {a.load}")
    print("- medians of interleaved rounds on the thread CPU clock; each ratio is the median")
    print("  of the per-round ratios of that item to its floor in the same run")
    print()
    print("## Floors (each recurrence alone, both channels in lanes)")
    print()
    print("The last two are the multi-effect's ladder, phaser loop and chorus colouring:")
    print("one stage's block after the other, and the three stepped together.")
    print()
    print("| floor | ns (floor run) | ns (host run) |")
    print("|---|---:|---:|")
    for name in floor_order:
        if name.startswith("floor/"):
            h = host.get(name)
            hs = f"{h[0]:.1f}" if h else "-"
            print(f"| {name[6:]} | {floor[name][0]:.1f} | {hs} |")
    print()
    print("## Products")
    print()
    print("| setting | floor | host 32-bit ns | ratio | host 64-bit ns | ratio | in-process ns | ratio |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for name in floor_order:
        if not name.startswith("in-process/"):
            continue
        setting = name[len("in-process/"):]
        p = floor[name]
        cells = []
        for prefix in ("host32/", "host64/"):
            h = host.get(prefix + setting)
            cells += [f"{h[0]:.1f}", f"{h[2]:.2f}"] if h else ["-", "-"]
        fl = p[3][len("floor/"):] if p[3].startswith("floor/") else p[3]
        print(f"| {setting} | {fl} | " + " | ".join(cells) + f" | {p[0]:.1f} | {p[2]:.2f} |")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the manual page of quorvex-host from the program's own help, so
that the page always lists the commands and options the program has.

    make-manpage.py HOST VERSION DATE OUT
"""
import subprocess
import sys


def roff(text):
    """Escapes text for a roff line."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def help_of(host, *args):
    out = subprocess.run([host, *args, "--help"], capture_output=True, text=True, check=False)
    return out.stdout


def commands(overview):
    """The command names and summaries of the overview's "commands:" list."""
    found, listing = [], False
    for line in overview.splitlines():
        if line.strip() == "commands:":
            listing = True
            continue
        if listing:
            if not line.startswith("  "):
                if found:
                    break
                continue
            name, _, summary = line.strip().partition(" ")
            found.append((name, summary.strip()))
    return found


def main():
    host, version, date, out = sys.argv[1:5]
    lines = [
        f'.TH QUORVEX-HOST 1 "{date}" "Quorvex {version}" "User Commands"',
        ".SH NAME",
        "quorvex\\-host \\- render audio through audio plug\\-ins, draw and check their editors",
        ".SH SYNOPSIS",
        ".B quorvex\\-host",
        ".I command",
        "[\\fIarguments\\fR]",
        ".SH DESCRIPTION",
        "\\fBquorvex\\-host\\fR loads a VST 2 plug\\-in (\\fI.so\\fR), a CLAP plug\\-in",
        "(\\fI.clap\\fR), a VST 3 bundle (\\fI.vst3\\fR) or an LV2 bundle (\\fI.lv2\\fR,",
        "or a plug\\-in URI on the LV2 path) the way a digital audio workstation does,",
        "the format chosen by the file's extension. The Quorvex plug\\-ins are",
        "installed in \\fI/usr/lib/vst\\fR, \\fI/usr/lib/clap\\fR, \\fI/usr/lib/vst3\\fR",
        "and \\fI/usr/lib/lv2\\fR.",
        ".SH COMMANDS",
    ]
    for name, summary in commands(help_of(host)):
        lines.append(".SS " + roff(name))
        text = help_of(host, name)
        body = text.splitlines()
        lines.append(".nf")
        for line in body:
            lines.append(roff(line))
        lines.append(".fi")
    lines += [
        ".SH EXAMPLES",
        ".nf",
        roff("quorvex-host info /usr/lib/vst/quorvex.so"),
        roff('quorvex-host render /usr/lib/clap/quorvex.clap in.wav out.wav --program "[DRUM]  Heavy Comp"'),
        roff("quorvex-host snapshot /usr/lib/vst3/quorvex_phaser.vst3 phaser.png"),
        roff("quorvex-host validate /usr/lib/lv2/quorvex_drive.lv2"),
        ".fi",
        ".SH EXIT STATUS",
        "0 on success, 1 when a plug\\-in or a file could not be used, 2 for a",
        "command line that could not be understood.",
        ".SH SEE ALSO",
        "The Quorvex manual, \\fI/usr/share/doc/quorvex\\-plugins/manual/index.html\\fR.",
    ]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

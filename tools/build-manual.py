#!/usr/bin/env python3
"""Turns the manual's Markdown pages (docs/manual/*.md) into HTML pages with
one style sheet, for the packages.

    build-manual.py SOURCE_DIR OUT_DIR VERSION

Links between pages (page.md) become links to the HTML pages (page.html);
@VERSION@ becomes the version. Pictures are expected in OUT_DIR/images,
written there by tools/build-manual.sh.
"""
import html
import os
import re
import sys

import markdown

STYLE = """
body { font-family: "DejaVu Sans", Verdana, sans-serif; max-width: 60em; margin: 2em auto;
       padding: 0 1em; line-height: 1.5; color: #222; background: #fdfdfb; }
h1, h2, h3 { color: #3a2a5a; }
nav { border-bottom: 1px solid #ccc; padding-bottom: .5em; margin-bottom: 1em; }
nav a { margin-right: 1em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #ccc; padding: .3em .6em; vertical-align: top; text-align: left; }
th { background: #eee; }
code { background: #f0f0f0; padding: 0 .2em; white-space: pre-wrap; }
img { max-width: 100%; border: 1px solid #999; }
"""

PAGES = [
    ("index", "Start"),
    ("quorvex", "Quorvex"),
    ("quorvex_phaser", "Phaser"),
    ("quorvex_chorus", "Chorus"),
    ("quorvex_drive", "Drive"),
    ("installing", "Installing"),
]


def main():
    src, out, version = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(out, exist_ok=True)
    nav = "".join(f'<a href="{name}.html">{html.escape(title)}</a>' for name, title in PAGES)
    with open(os.path.join(out, "style.css"), "w", encoding="utf-8") as f:
        f.write(STYLE.lstrip())
    for name, _ in PAGES:
        with open(os.path.join(src, name + ".md"), encoding="utf-8") as f:
            text = f.read().replace("@VERSION@", version)
        text = re.sub(r"\]\(([A-Za-z0-9_\-]+)\.md(#[^)]*)?\)", r"](\1.html\2)", text)
        body = markdown.markdown(text, extensions=["tables", "toc", "attr_list"],
                                 output_format="html5")
        title = re.search(r"^# (.+)$", text, re.M)
        title = title.group(1) if title else "Quorvex"
        page = (
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)} - Quorvex {version} manual</title>\n"
            '<link rel="stylesheet" href="style.css">\n</head>\n<body>\n'
            f"<nav>{nav}</nav>\n{body}\n</body>\n</html>\n"
        )
        with open(os.path.join(out, name + ".html"), "w", encoding="utf-8") as f:
            f.write(page)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The render-bound job in Jinja2: reads the model as JSON, renders render.j2
into one string, its lines ending in CR LF as vexob's do, and writes it. usage: render_jinja2.py MODEL.json OUT"""
import json
import os
import sys

import jinja2


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        model = json.load(f)
    here = os.path.dirname(os.path.abspath(__file__))
    env = jinja2.Environment(loader=jinja2.FileSystemLoader(here), trim_blocks=True,
                             lstrip_blocks=True, keep_trailing_newline=True,
                             newline_sequence="\r\n")
    text = env.get_template("render.j2").render(model)
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()

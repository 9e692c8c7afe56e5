#!/usr/bin/env python3
"""The render-bound job in Mako: reads the model as JSON, renders render.mako
into one string and writes it, its lines ending in CR LF as vexob's do. usage: render_mako.py MODEL.json OUT"""
import json
import os
import sys

from mako.template import Template


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        model = json.load(f)
    here = os.path.dirname(os.path.abspath(__file__))
    template = Template(filename=os.path.join(here, "render.mako"))
    text = template.render(**model)
    with open(sys.argv[2], "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()

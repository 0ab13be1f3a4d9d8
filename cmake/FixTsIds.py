#!/usr/bin/env python3
"""Escapes the message identifiers of Qt Linguist .ts files in place.

lupdate writes the id attribute of id-based messages without XML escaping, so a text with '&',
'<', a double quote or a line break makes the file unreadable for lrelease (or silently changes
the identifier). Run after every lupdate; running it twice changes nothing.
"""
import re
import sys

MESSAGE = re.compile(
    r'<message id="(.*?)">(?=\n[ \t]*<(?:location|source|comment|extracomment|'
    r'translatorcomment|oldsource|oldcomment|translation)\b)', re.S)
ENTITIES = [('&quot;', '"'), ('&apos;', "'"), ('&lt;', '<'), ('&gt;', '>'), ('&#10;', '\n'),
            ('&#13;', '\r'), ('&#9;', '\t'), ('&amp;', '&')]


def escape(text):
    for entity, char in ENTITIES:
        text = text.replace(entity, char)
    text = text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
    text = text.replace('"', '&quot;').replace('\n', '&#10;').replace('\r', '&#13;')
    return text.replace('\t', '&#9;')


def main(paths):
    for path in paths:
        with open(path, encoding='utf-8', newline='') as f:
            text = f.read()
        fixed = MESSAGE.sub(lambda m: '<message id="%s">' % escape(m.group(1)), text)
        if fixed != text:
            with open(path, 'w', encoding='utf-8', newline='') as f:
                f.write(fixed)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

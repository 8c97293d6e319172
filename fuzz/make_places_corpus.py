#!/usr/bin/env python3
"""Writes the small places databases of the places fuzz corpus."""
import os
import sqlite3
import sys

SCHEMA = """
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR);
CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,
    parent INTEGER, position INTEGER, title LONGVARCHAR);
INSERT INTO moz_bookmarks (id, type, parent, title) VALUES (1, 2, 0, '');
INSERT INTO moz_bookmarks (id, type, parent, title) VALUES (2, 2, 1, 'menu');
INSERT INTO moz_bookmarks (id, type, parent, title) VALUES (3, 2, 2, 'sub');
INSERT INTO moz_bookmarks (id, type, parent, title) VALUES (4, 2, 2, 'sub');
INSERT INTO moz_places (id, url) VALUES (10, 'http://a.example/');
INSERT INTO moz_places (id, url) VALUES (11, 'place:sort=8');
INSERT INTO moz_bookmarks (id, type, fk, parent, title) VALUES (20, 1, 10, 3, 'a');
INSERT INTO moz_bookmarks (id, type, fk, parent, title) VALUES (21, 1, 11, 3, 'recent');
INSERT INTO moz_bookmarks (id, type, fk, parent, title) VALUES (22, 1, NULL, 2, 'NULL');
"""

LOOPED = """
CREATE TABLE moz_places (id INTEGER, url TEXT);
CREATE TABLE moz_bookmarks (id INTEGER, type INTEGER, fk INTEGER, parent INTEGER, title TEXT);
INSERT INTO moz_bookmarks VALUES (5, 2, NULL, 1, 'A');
INSERT INTO moz_bookmarks VALUES (6, 2, NULL, 5, 'B');
INSERT INTO moz_bookmarks VALUES (5, 2, NULL, 6, 'Loop');
"""


def write(path, sql):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size=512")
    db.executescript(sql)
    db.close()


folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "firefoximport")
write(os.path.join(folder, "places.sqlite"), SCHEMA)
write(os.path.join(folder, "looped.sqlite"), LOOPED)

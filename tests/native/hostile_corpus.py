#!/usr/bin/env python3
"""Writes what tests/lan/hostile_upnp.py sends in each of its modes into FOLDER, as the mutation
run's corpus: its search answers (answer-MODE-N) and its answer to the description's GET
(http-MODE), for a device at 10.77.0.11 whose LOCATION elsewhere is 10.77.0.12. Nothing is
sent: the script is only read.

    hostile_corpus.py HOSTILE_UPNP_PY FOLDER
"""
import importlib.util
import os
import sys

found = importlib.util.spec_from_file_location("hostile", sys.argv[1])
hostile = importlib.util.module_from_spec(found)
found.loader.exec_module(hostile)
folder = sys.argv[2]
os.makedirs(folder, exist_ok=True)
for name in os.listdir(folder):
    os.remove(os.path.join(folder, name))
address, port, target = "10.77.0.11", 49152, "http://10.77.0.12:8200/rootDesc.xml"
for mode in hostile.MODES:
    for n, answer in enumerate(hostile.search_answers(mode, address, port, target)):
        with open(os.path.join(folder, f"answer-{mode}-{n}"), "wb") as out:
            out.write(answer)
    with open(os.path.join(folder, f"http-{mode}"), "wb") as out:
        out.write(hostile.http_answer(mode, target))

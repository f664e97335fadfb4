#!/usr/bin/env python3
"""Writes one line per employee for the payslip PDFs: the file name part, a
tab, and the payslip's paragraph (plain ASCII, so also Windows-1252).

usage: payslip_texts.py EMPLOYEES.json YYYY-MM RESULTS.jsonl"""
import json
import sys

employees = json.load(open(sys.argv[1], encoding="utf-8"))["employees"]
month = sys.argv[2]
results = [json.loads(line) for line in open(sys.argv[3], encoding="utf-8") if line.strip()]
for employee, result in zip(employees, results):
    v = result["results"]
    name = " ".join(part for part in (employee["Voorl"], employee.get("Voorv"), employee["SignNm"]) if part)
    text = ("Loonstrook %s, Bakkerij De Korenschoof. Werknemer %s (personeelsnummer %s). "
            "Brutoloon EUR %.2f, loon voor de loonheffing EUR %.2f, loonheffing EUR %.2f, "
            "nettoloon EUR %.2f. Werkgeverslasten EUR %.2f.") % (
        month, name, employee["PersNr"], v["Brutoloon"], v["LoonLbNormaal"] + v["LoonLbByz"],
        v["LbNormaal"] + v["LbByz"], v["Nettoloon"], v["WgLasten"])
    print("%s-%s\t%s" % (employee["PersNr"], employee["SignNm"].lower(), text))

#!/usr/bin/env python3
"""Prints the payslips kalvor computed as a table, one row per employee.

usage: payslip_table.py EMPLOYEES.json RESULTS.jsonl"""
import json
import sys

employees = json.load(open(sys.argv[1], encoding="utf-8"))["employees"]
results = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8") if line.strip()]
print("%-8s %11s %10s %10s %10s %10s  %s" % ("", "Einddatum", "Bruto", "Loonheff.", "Netto", "WgLasten", "Meldingen"))
failed = False
for employee, result in zip(employees, results):
    if not result.get("ok"):
        print("%-8s %s" % (employee["SignNm"], result.get("error")))
        failed = True
        continue
    v = result["results"]
    print("%-8s %11s %10.2f %10.2f %10.2f %10.2f  %s" % (
        employee["SignNm"], v["Einddatum"], v["Brutoloon"], v["LbNormaal"] + v["LbByz"], v["Nettoloon"],
        v["WgLasten"], "; ".join(result["messages"])))
sys.exit(1 if failed or len(results) != len(employees) else 0)

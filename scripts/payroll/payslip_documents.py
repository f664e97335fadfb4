#!/usr/bin/env python3
"""Writes the documents `payslip_pdf` turns into payslips: one per employee
(EMPLOYEE-FILE-NAME.json) and one of the whole month (all.json), each with the
employer, the employee, the period and kalvor's result.

usage: payslip_documents.py EMPLOYEES.json YYYY-MM RESULTS.jsonl OUT_FOLDER
Prints the names of the per-employee documents, one a line."""
import json
import os
import sys

MONTHS = ["januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september",
          "oktober", "november", "december"]


def employee_block(employee):
    name = " ".join(part for part in (employee["Voorl"], employee.get("Voorv"), employee["SignNm"]) if part)
    street = " ".join(str(part) for part in (employee["Str"], employee["HuisNr"], employee.get("HuisNrToev")) if part)
    postcode = employee["PC"][:4] + " " + employee["PC"][4:]
    return {"name": name, "lines": ["Personeelsnummer " + employee["PersNr"], street,
                                    postcode + " " + employee["Woonpl"],
                                    "Burgerservicenummer " + employee["sofinr"]]}


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    staff = json.load(open(sys.argv[1], encoding="utf-8"))
    year, month = (int(part) for part in sys.argv[2].split("-"))
    results = [json.loads(line) for line in open(sys.argv[3], encoding="utf-8") if line.strip()]
    out = sys.argv[4]
    if len(results) != len(staff["employees"]):
        sys.exit("payslip_documents.py: %d results for %d employees" % (len(results), len(staff["employees"])))
    employer = staff["employer"]
    head = {"employer": {"name": employer["NmIp"],
                         "lines": ["Loonheffingennummer " + employer["LhNr"],
                                   "Contactpersoon %s, %s" % (employer["Contactpersoon"], employer["Telefoonnummer"])]},
            "period": "%s %d" % (MONTHS[month - 1], year)}
    os.makedirs(out, exist_ok=True)
    everyone = []
    for employee, result in zip(staff["employees"], results):
        payslip = {"employee": employee_block(employee), "result": result}
        everyone.append(payslip)
        name = "%s-%s" % (employee["PersNr"], employee["SignNm"].lower())
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(dict(head, payslips=[payslip]), f, ensure_ascii=False, indent=1)
        print(name)
    with open(os.path.join(out, "all.json"), "w", encoding="utf-8") as f:
        json.dump(dict(head, payslips=everyone), f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()

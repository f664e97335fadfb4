#!/usr/bin/env python3
"""Writes the month's payslip cases for `kalvor calc --jsonl`, one line per
employee of the employees file, in its order.

usage: payslip_cases.py EMPLOYEES.json YYYY-MM [--salary PERSNR=AMOUNT ...]

An employee with "Salaris" gets that gross monthly salary; one with
"Nettosalaris" gets a net-to-gross search (BNW) for that net pay. "PensioenPct"
adds the employee's pension premium over the salary above "Franchise".
--salary overrides an employee's gross salary (a correction of the month)."""
import argparse
import calendar
import json
import sys


def month_end(month):
    year, number = (int(part) for part in month.split("-"))
    return "%04d-%02d-%02d" % (year, number, calendar.monthrange(year, number)[1])


def case_for(employee, month, salary):
    factors = {"LoonSvwFactor": 1, "LoonLbFactor": 1, "NettoloonFactor": 1, "WgLastenFactor": 1}
    inputs = {"Tijdvak": 3, "Einddatum": month_end(month), "Geboortedatum": employee["GebDat"],
              "Tariefgroep": 1, "DagenSvw": 21.75, "UrenPwk": employee["UrenPwk"]}
    if salary is None and "Nettosalaris" in employee:
        # Net-to-gross: Kalvor searches the gross pay that gives this net pay.
        fixed = [dict(Naam="Nettosalaris", waarde=employee["Nettosalaris"], BNW=1, **factors)]
        return {"inputs": inputs, "fixed": fixed}
    gross = salary if salary is not None else employee["Salaris"]
    inputs["Jaarloon"] = round(gross * 12, 2)
    case = {"inputs": inputs, "fixed": [dict(Naam="Salaris", waarde=gross, **factors)]}
    if "PensioenPct" in employee:
        case["relative"] = [{"Naam": "Pensioen werknemer", "Percentage": employee["PensioenPct"],
                             "Franchise": employee.get("Franchise", 0),
                             "LoonSvwFactor": -1, "LoonLbFactor": -1, "NettoloonFactor": -1,
                             "bases": [{"Id": 1, "Groep": 0}]}]
    return case


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("employees")
    parser.add_argument("month", help="YYYY-MM")
    parser.add_argument("--salary", action="append", default=[], metavar="PERSNR=AMOUNT")
    args = parser.parse_args()
    overrides = {}
    for item in args.salary:
        persnr, _, amount = item.partition("=")
        overrides[persnr] = float(amount)
    with open(args.employees, encoding="utf-8") as f:
        employees = json.load(f)["employees"]
    unknown = set(overrides) - {e["PersNr"] for e in employees}
    if unknown:
        sys.exit("payslip_cases.py: no employee with PersNr %s" % ", ".join(sorted(unknown)))
    for employee in employees:
        print(json.dumps(case_for(employee, args.month, overrides.get(employee["PersNr"]))))


if __name__ == "__main__":
    main()

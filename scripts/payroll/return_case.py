#!/usr/bin/env python3
"""Turns the payslips Kalvor computed into the month's wage tax return for
`rovena build`: one nominative record per employee and a collective record
with the month's totals. With --earlier the return also carries an earlier
month again: its collective record from the payslips as they are now, and the
nominative records of the employees whose payslips changed since that month
was sent (the correction of an earlier period).

usage: return_case.py EMPLOYEES.json YYYY-MM RESULTS.jsonl
         [--earlier YYYY-MM SENT_RESULTS.jsonl NOW_RESULTS.jsonl]

RESULTS files are the output of `kalvor calc --jsonl`, one line per employee
in the order of the employees file."""
import argparse
import calendar
import json
import sys
from decimal import ROUND_DOWN, ROUND_HALF_UP, Decimal

# The employer's general unemployment fund premium (AWF) of 2011, in percent
# of the premium wage; Kalvor computes the employee's side only.
AWF_PERCENT = Decimal("4.20")
CENT = Decimal("0.01")


def cents(value):
    return Decimal(repr(value)).quantize(CENT, rounding=ROUND_HALF_UP)


def euros(value):
    # Totals of the collective return are whole euros, rounded down.
    return int(value.quantize(Decimal(1), rounding=ROUND_DOWN))


def read_results(path, employees):
    with open(path, encoding="utf-8") as f:
        results = [json.loads(line) for line in f if line.strip()]
    if len(results) != len(employees):
        sys.exit("return_case.py: %s has %d results for %d employees" % (path, len(results), len(employees)))
    for employee, result in zip(employees, results):
        if not result.get("ok"):
            sys.exit("return_case.py: payslip of %s in %s failed: %s" % (employee["SignNm"], path, result.get("error")))
    return [r["results"] for r in results]


def period(month):
    year, number = (int(part) for part in month.split("-"))
    last = calendar.monthrange(year, number)[1]
    days = sum(1 for d in range(1, last + 1) if calendar.weekday(year, number, d) < 5)
    return {"PeriodeID": number, "DatAanvTv": "%04d-%02d-01" % (year, number),
            "DatEindTv": "%04d-%02d-%02d" % (year, number, last)}, days


def nominatief(employee, payslip, month):
    dates, days = period(month)
    wage = cents(payslip["LoonLbNormaal"]) + cents(payslip["LoonLbByz"])
    svw = cents(payslip["LoonSvw"])
    return dict(dates, LnLbPh=str(wage), LnSV=str(svw), PrLnWwAwf=str(svw), LnInGld=str(wage),
                IngLbPh=str(cents(payslip["LbNormaal"]) + cents(payslip["LbByz"])),
                PrAWF=str((svw * AWF_PERCENT / 100).quantize(CENT, rounding=ROUND_HALF_UP)),
                AantSV=days, AantVerlU=round(days * employee["UrenPwk"] / 5))


def collectief(records, month):
    dates, _ = period(month)
    total = lambda key: sum((Decimal(r[key]) for r in records), Decimal(0))
    lbph, awf = euros(total("IngLbPh")), euros(total("PrAWF"))
    return dict(dates, TotLnLbPh=euros(total("LnLbPh")), TotLnSV=euros(total("LnSV")),
                PrLnAWF=euros(total("PrLnWwAwf")), IngLbPh=lbph, PrAWF=awf,
                IngBijdrZvw=0, TotVergZvw=0, TotTeBet=lbph + awf)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("employees")
    parser.add_argument("month")
    parser.add_argument("results")
    parser.add_argument("--earlier", nargs=3, metavar=("MONTH", "SENT", "NOW"))
    args = parser.parse_args()
    with open(args.employees, encoding="utf-8") as f:
        data = json.load(f)
    employees = data["employees"]

    current = [nominatief(e, p, args.month) for e, p in zip(employees, read_results(args.results, employees))]
    collectieven = [collectief(current, args.month)]
    nominatieven = {e["PersNr"]: [n] for e, n in zip(employees, current)}
    if args.earlier:
        month, sent, now = args.earlier
        before = [nominatief(e, p, month) for e, p in zip(employees, read_results(sent, employees))]
        after = [nominatief(e, p, month) for e, p in zip(employees, read_results(now, employees))]
        collectieven.insert(0, collectief(after, month))
        for employee, old, new in zip(employees, before, after):
            if old != new:
                nominatieven[employee["PersNr"]].insert(0, new)

    werknemers = []
    for employee in employees:
        personal = {k: v for k, v in employee.items()
                    if k not in ("UrenPwk", "Salaris", "Nettosalaris", "PensioenPct", "Franchise")}
        werknemers.append(dict(personal, NumIV=1, Nat=1, SrtIV=15, CdAard=1, CDBepTd="F", LbTab="010",
                               CdZvw="K", IndLhKort=True, IndWAO=True, IndWW=True, IndZw=True,
                               nominatieven=nominatieven[employee["PersNr"]]))
    case = dict(data["employer"], PeriodeID=period(args.month)[0]["PeriodeID"],
                collectieven=collectieven, werknemers=werknemers)
    json.dump(case, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()

"""A payslip computed with Kalvor from Python, late bound.

Register the library once, then run with the automation package on the
path:

    build/tools/regsvr/regsvr register build/calc/automation/libkalvor.so
    PYTHONPATH=python AUTOMATION_LIBRARY=build/platform/automation python3 tools/kalvor/example.py
"""

import datetime

from automation import Dispatch

k = Dispatch("Kalvor.Kalvor")
k.Tijdvak = 3                                  # month
k.Einddatum = datetime.date(2011, 6, 30)
k.Geboortedatum = datetime.date(1975, 4, 12)
k.Tariefgroep = 1                              # with tax credits
k.DagenSvw = 21.75
k.Jaarloon = 36000

salaris = k.AddVasteComponentMetFactoren(1, 1, 1, 1)   # SVW, LB, net, employer cost
salaris.Naam = "Salaris"
salaris.waarde = 3000

pensioen = k.AddRelatieveComponentMetFactoren(-1, -1, -1, 0)
pensioen.Naam = "Pensioen werknemer"
pensioen.StelParametersIn(5.5, 13500, 0, 49000, 0)     # %, franchise, min, max, salary-dependent franchise
pensioen.AddGrondslagMetParams(salaris.Id, 0, 100)

k.PercentagesBerekenen()
k.ExecuteLB()

print("Loonheffing (tabel):  %10.2f" % k.LbNormaal)
print("Pensioenpremie:       %10.2f" % pensioen.Premie)
print("Nettoloon:            %10.2f" % k.Nettoloon)
print("Werkgeverslasten:     %10.2f" % k.WgLasten)
for i in range(k.MeldingCount):
    print("Melding:", k.MeldingItem(i))

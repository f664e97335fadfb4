"""Kalvor from Python, late bound: Dispatch("Kalvor.Kalvor"), inputs as
attributes, components, the calculation, results, and failures as
AutomationError. The payslip entered here must give what `kalvor calc`
gives for the same payslip.

Run by ctest with libkalvor.so registered in $AUTOMATION_REGISTRY,
$AUTOMATION_LIBRARY naming libautomation.so, $KALVOR_PROGRAM the kalvor
client and $KALVOR_EXAMPLES its example folder."""

import datetime
import json
import os
import re
import subprocess
import unittest

from automation import AutomationError, Dispatch, free_unused_libraries

E_UNEXPECTED = -2147418113  # 0x8000FFFF as a signed number


def example_payslip():
    """tools/kalvor/examples/payslip.json, entered by hand."""
    k = Dispatch("Kalvor.Kalvor")
    k.Tijdvak = 3
    k.Einddatum = datetime.date(2011, 6, 30)
    k.Geboortedatum = datetime.date(1975, 4, 12)
    k.Tariefgroep = 1
    k.DagenSvw = 21.75
    k.Jaarloon = 36000
    k.UrenPwk = 38
    salaris = k.AddVasteComponentMetFactoren(1, 1, 1, 1)
    salaris.Naam = "Salaris"
    salaris.waarde = 3000
    vakantiegeld = k.AddRelatieveComponentMetFactoren(1, 1, 1, 1)
    vakantiegeld.Naam = "Vakantiegeld"
    vakantiegeld.Percentage = 8
    vakantiegeld.AddGrondslagMetParams(salaris.Id, 0, 100)
    pensioen = k.AddRelatieveComponentMetFactoren(-1, -1, -1, 0)
    pensioen.Naam = "Pensioen werknemer"
    pensioen.StelParametersIn(5.5, 13500, 0, 49000, 0)
    pensioen.AddGrondslagMetParams(salaris.Id, 0, 100)
    pensioen.AddGrondslagMetParams(vakantiegeld.Id, 0, 100)
    zvw = k.AddRelatieveComponentMetFactoren(0, 1, 0, 1)
    zvw.Naam = "Bijdrage Zvw"
    zvw.Percentage = 7.75
    zvw.Max_Loon = 33427
    zvw.AddLoonZvwGrondslag()
    k.PercentagesBerekenen()
    return k


class PythonKalvor(unittest.TestCase):
    def test_payslip_equals_the_command_line_client(self):
        k = example_payslip()
        self.assertIs(k.ExecuteLB(), True)
        example = os.path.join(os.environ["KALVOR_EXAMPLES"], "payslip.json")
        out = subprocess.run([os.environ["KALVOR_PROGRAM"], "calc", example], check=True,
                             capture_output=True, text=True)
        expected = json.loads(out.stdout)["results"]
        for name in ("LbNormaal", "Nettoloon", "WgLasten", "LoonSvw", "LoonZvw", "Arbeidskorting",
                     "LoonLbNormaal", "PctLbByz"):
            with self.subTest(name=name):
                self.assertEqual(getattr(k, name), expected[name])
        self.assertGreater(k.LbNormaal, 0)
        self.assertEqual(k.RelComp().Count, 3)
        self.assertEqual(k.VastComp().Item(0).BrutoWaarde, 3000)
        self.assertEqual(k.Einddatum, datetime.date(2011, 6, 30))

    def test_the_example_script_runs(self):
        script = os.path.join(os.environ["KALVOR_EXAMPLES"], os.pardir, "example.py")
        out = subprocess.run(["python3", script], check=True, capture_output=True, text=True)
        self.assertIn("Nettoloon:", out.stdout)
        self.assertIn("Pensioenpremie:           103.13", out.stdout)

    def test_the_readme_example_prints_its_net_wage(self):
        # Every input the payslip needs is set: no message box on standard
        # error, and the net wage the example's comment promises.
        readme = os.path.join(os.environ["KALVOR_EXAMPLES"], os.pardir, os.pardir, os.pardir, "README.md")
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        code = re.search(r"## Python.*?```python\n(.*?)```", text, re.S).group(1)
        promised = re.search(r"print\(.*Nettoloon\).*# (\d+\.\d\d)", code).group(1)
        out = subprocess.run(["python3", "-c", code], check=True, capture_output=True, text=True)
        self.assertEqual(out.stderr, "")
        self.assertEqual(out.stdout, promised + "\n")

    def test_conversions_of_the_interface(self):
        k = Dispatch("Kalvor.Kalvor")
        self.assertEqual(k.Versie, 201201)
        k.AfLaagJn = 7
        self.assertIs(k.AfLaagJn, True)
        k.Salarysplit = 0.33333
        self.assertEqual(k.Salarysplit, 0.3333)
        k.PctLbByz = 42
        self.assertEqual(k.PctLbByz, 42)
        for name in ("OhtType", "CumulOht", "PctOhtByz"):
            setattr(k, name, 5)
            self.assertEqual(getattr(k, name), 0)
        premie = k.AddRelatieveComponent()
        premie.Percentage = 5.25
        self.assertEqual(premie.Percentage, 5.25)
        premie.Nominaal = 100
        premie.EindheffingPct = 20

    def test_failures_raise_with_the_exception_text(self):
        k = Dispatch("Kalvor.Kalvor")
        with self.assertRaises(AutomationError) as caught:
            k.MeldingItem(0)
        self.assertEqual(caught.exception.description, "Lijstindex valt buiten bereik (0)")
        self.assertEqual(caught.exception.scode, E_UNEXPECTED)
        self.assertEqual(caught.exception.source, "Kalvor.Kalvor")
        with self.assertRaises(AutomationError):
            k.VastComp().Item(0)
        with self.assertRaises(AttributeError):
            k.Nettolon

    def test_wrappers_outlive_the_calculation_object(self):
        k = example_payslip()
        k.ExecuteLB()
        salaris = k.VastComp().Item(0)
        k.VastComp().Clear()
        del k
        self.assertEqual(salaris.BrutoWaarde, 3000)
        self.assertEqual(salaris.Naam, "Salaris")
        del salaris
        free_unused_libraries()


if __name__ == "__main__":
    unittest.main()

"""payslip_pdf after a real run of kalvor: February's payslips of the main
job's employees, read back with pdftotext, pdffonts, pdfimages and qpdf.

Run by ctest with PAYSLIP_PDF, KALVOR_PROGRAM, REGSVR_PROGRAM, KALVOR_SERVER
and TAVINOR_SOURCE_DIR set."""

import json
import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ["TAVINOR_SOURCE_DIR"]
PAYROLL = os.path.join(SOURCE, "scripts", "payroll")
PAYSLIP_PDF = os.environ["PAYSLIP_PDF"]


def run(*command, check=True, **options):
    return subprocess.run(command, check=check, capture_output=True, text=True, **options)


def dutch(euros):
    """The amount as the payslip prints it: "€ 2.600,00"."""
    cents = int(abs(euros) * 100 + 0.5)
    whole = "{:,}".format(cents // 100).replace(",", ".")
    return "€ %s%s,%02d" % ("-" if euros < 0 and cents else "", whole, cents % 100)


class PayslipPdf(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="payslip-pdf-test.")
        work = cls.folder.name
        env = dict(os.environ, AUTOMATION_REGISTRY=os.path.join(work, "registry.ini"))
        env.pop("AUTOMATION_LIBRARY", None)
        run(os.environ["REGSVR_PROGRAM"], "register", os.environ["KALVOR_SERVER"], env=env)
        employees = os.path.join(PAYROLL, "employees.json")
        cases = run("python3", os.path.join(PAYROLL, "payslip_cases.py"), employees, "2011-02",
                    "--salary", "1=2600").stdout
        cls.results_file = os.path.join(work, "results.jsonl")
        results = run(os.environ["KALVOR_PROGRAM"], "calc", "--jsonl", input=cases, env=env).stdout
        with open(cls.results_file, "w", encoding="utf-8") as f:
            f.write(results)
        cls.results = [json.loads(line) for line in results.splitlines() if line.strip()]
        cls.documents = os.path.join(work, "documents")
        cls.names = run("python3", os.path.join(PAYROLL, "payslip_documents.py"), employees, "2011-02",
                        cls.results_file, cls.documents).stdout.split()
        cls.month_pdf = os.path.join(work, "month.pdf")
        run(PAYSLIP_PDF, os.path.join(cls.documents, "all.json"), cls.month_pdf)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def pages(self, pdf, *options):
        text = run("pdftotext", *options, "-layout", pdf, "-").stdout
        return [page for page in text.split("\f") if page.strip()]

    def test_a_page_per_employee_with_kalvors_figures_in_dutch_notation(self):
        self.assertEqual(len(self.names), 4)
        pages = self.pages(self.month_pdf)
        self.assertEqual(len(pages), 4)
        expected_people = ["J.P. Jansen", "M. de Bakker", "S. Visser", "K. Mulder"]
        for page, person, result in zip(pages, expected_people, self.results):
            with self.subTest(person=person):
                v = result["results"]
                for text in ("Loonstrook", "februari 2011", "Bakkerij De Korenschoof",
                             "Loonheffingennummer 123456789L01", person, "Omschrijving", "Bedrag"):
                    self.assertIn(text, page)
                lines = {line.split("  ")[0].strip(): line.split()[-2:] for line in page.splitlines() if "€" in line}
                self.assertEqual(" ".join(lines["Brutoloon"]), dutch(v["Brutoloon"]))
                self.assertEqual(" ".join(lines["Loonheffing"]), dutch(-(v["LbNormaal"] + v["LbByz"])))
                self.assertEqual(" ".join(lines["Nettoloon"]), dutch(v["Nettoloon"]))
                self.assertEqual(" ".join(lines["Werkgeverslasten"]), dutch(v["WgLasten"]))
        # Components: the raised salary, the pension premium as a deduction,
        # and the gross that the net-to-gross search found.
        self.assertRegex(pages[0], r"Salaris\s+€ 2\.600,00")
        premium = self.results[0]["relative"][0]["Premie"]
        self.assertRegex(pages[0], r"Pensioen werknemer\s+" + dutch(-premium).replace(".", r"\."))
        searched = self.results[2]["fixed"][0]["BrutoWaarde"]
        self.assertIn("Nettosalaris", pages[2])
        self.assertIn(dutch(searched), pages[2])
        self.assertEqual(dutch(self.results[2]["results"]["Nettoloon"]), "€ 1.650,00")

    def test_the_file_is_sound_with_subset_fonts_and_the_logo_on_every_page(self):
        run("qpdf", "--check", self.month_pdf)
        fonts = run("pdffonts", self.month_pdf).stdout.splitlines()[2:]
        self.assertEqual(len(fonts), 2)  # regular and bold
        for font in fonts:
            self.assertRegex(font, r"^[A-Z]{6}\+\S+\s+TrueType\s+WinAnsi\s+yes\s+yes\s", font)
        images = run("pdfimages", "-list", self.month_pdf).stdout.splitlines()[2:]
        self.assertEqual([line.split()[0] for line in images], ["1", "2", "3", "4"])
        self.assertTrue(all(line.split()[3:5] == ["144", "48"] for line in images), images)

    def test_the_encrypted_copy_opens_with_its_password_only(self):
        pdf = os.path.join(self.folder.name, "encrypted.pdf")
        run(PAYSLIP_PDF, "--user", "lezen", "--owner", "beheer", os.path.join(self.documents, self.names[0] + ".json"), pdf)
        refused = run("pdftotext", pdf, "-", check=False)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("Incorrect password", refused.stderr)
        pages = self.pages(pdf, "-upw", "lezen")
        self.assertEqual(len(pages), 1)
        self.assertIn("J.P. Jansen", pages[0])
        self.assertIn(dutch(self.results[0]["results"]["Nettoloon"]), pages[0])
        run("qpdf", "--password=beheer", "--check", pdf)
        self.assertIn("R = 2", run("qpdf", "--password=lezen", "--show-encryption", pdf).stdout)

    def test_long_descriptions_are_broken_to_the_column_and_kept_whole(self):
        with open(os.path.join(self.documents, self.names[1] + ".json"), encoding="utf-8") as f:
            document = json.load(f)
        long_name = ("Tegemoetkoming reiskosten woon-werkverkeer met de eigen auto over de maand februari, "
                     "afgerekend volgens de regeling van de werkgever")
        document["payslips"][0]["result"]["fixed"][0]["Naam"] = long_name
        document["employer"]["name"] = "Bakkerij Zoë & Zonen"
        source = os.path.join(self.folder.name, "long.json")
        with open(source, "w", encoding="utf-8") as f:
            json.dump(document, f)
        pdf = os.path.join(self.folder.name, "long.pdf")
        run(PAYSLIP_PDF, "--no-logo", source, pdf)
        text = run("pdftotext", pdf, "-").stdout
        self.assertIn("Bakkerij Zoë & Zonen", text)
        self.assertEqual(" ".join(text.split()).count(long_name), 1, text)
        self.assertEqual(run("pdfimages", "-list", pdf).stdout.splitlines()[2:], [])

    def test_bad_input_says_what_is_wrong_and_writes_nothing(self):
        with open(os.path.join(self.documents, "all.json"), encoding="utf-8") as f:
            good = json.load(f)
        failed = json.loads(json.dumps(good))
        failed["payslips"][1]["result"] = {"ok": False, "error": "fixed[0].waarde: expected a number"}
        no_gross = json.loads(json.dumps(good))
        del no_gross["payslips"][0]["result"]["results"]["Brutoloon"]
        cases = [
            ("not JSON", "{", [], 2, "is not JSON"),
            ("kalvor failed", json.dumps(failed), [], 1,
             "payslips[1].result: kalvor did not compute this payslip: fixed[0].waarde: expected a number"),
            ("missing result", json.dumps(no_gross), [], 1, "payslips[0].result.results.Brutoloon"),
            ("no employer", json.dumps({"payslips": good["payslips"]}), [], 1, "employer"),
            ("missing logo", json.dumps(good), ["--logo", "/nonexistent/logo.bmp"], 1, "logo"),
            ("unknown option", json.dumps(good), ["--colour", "red"], 2, "Try 'payslip_pdf --help'."),
        ]
        for what, text, options, status, message in cases:
            with self.subTest(what):
                source = os.path.join(self.folder.name, "bad.json")
                with open(source, "w", encoding="utf-8") as f:
                    f.write(text)
                pdf = os.path.join(self.folder.name, "bad.pdf")
                answer = run(PAYSLIP_PDF, *options, source, pdf, check=False)
                self.assertEqual(answer.returncode, status, answer.stderr)
                self.assertIn(message, answer.stderr)
                self.assertEqual([name for name in os.listdir(self.folder.name) if name.startswith("bad.pdf")], [])

    def test_help_and_version(self):
        answer = run(PAYSLIP_PDF, "--help")
        self.assertIn("payslips", answer.stdout)
        self.assertIn("--user", answer.stdout)
        self.assertRegex(run(PAYSLIP_PDF, "--version").stdout.strip(), r"^payslip_pdf \d+\.\d+\.\d+$")


if __name__ == "__main__":
    unittest.main()

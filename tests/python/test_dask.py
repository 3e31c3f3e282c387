"""Loans of a Dask DataFrame calculated on a real cluster of two worker
processes on this machine: the same figures as in one process."""

import os
import subprocess
import sys
from pathlib import Path

import dask.dataframe as dd
import pandas as pd
import pytest
from distributed import Client, LocalCluster

import mirvo
import mirvo.dask
from conftest import loan_text

LOANS = [(150000 + 4999 * k, 1.5 + (k % 23) * 0.2, 5 + k % 26) for k in range(2000)]


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    folder = tmp_path_factory.mktemp("dask")
    os.environ["DASK_TEMPORARY_DIRECTORY"] = str(folder)
    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                           dashboard_address=None, local_directory=str(folder))
    with cluster, Client(cluster) as c:
        yield c


def test_a_two_worker_cluster_gives_the_single_process_figures(client):
    assert len(client.scheduler_info()["workers"]) == 2
    texts = [loan_text(*loan) for loan in LOANS]
    texts[1234] = "LBELOP=100000;FOO=1"
    frame = dd.from_pandas(pd.DataFrame({"laan": range(len(texts)), "input": texts}), npartitions=8)
    ids = ["TERMBELOP", "EFFRNT", "INFRDTO"]
    out = mirvo.dask.calculate(frame, "input", ids, workers=2).compute().sort_values("laan")

    expected = mirvo.calculate_many(texts, ids, workers=1, errors="return")
    assert list(out["laan"]) == list(range(len(texts)))
    # Typed columns: amounts int64 (with <NA> for the failed loan), rates
    # float64, dates datetime64.
    assert (str(out["TERMBELOP"].dtype), str(out["EFFRNT"].dtype), str(out["INFRDTO"].dtype)) == \
        ("Int64", "float64", "datetime64[ns]")
    for r in ids:
        got = [None if pd.isna(v) else v for v in out[r]]
        if r == "INFRDTO":
            got = [None if v is None else v.date() for v in got]
        assert got == [None if isinstance(e, mirvo.CalculationError) else e[r] for e in expected]
    assert list(out["feilkode"]) == [200 if i == 1234 else 0 for i in range(len(texts))]
    assert out["feilmelding"].iloc[1234] == "Ukjent felt!" and out["feilmelding"].isna().sum() == len(texts) - 1


def test_a_missing_input_column_is_named():
    frame = dd.from_pandas(pd.DataFrame({"x": ["LBELOP=1"]}), npartitions=1)
    with pytest.raises(KeyError, match="input"):
        mirvo.dask.calculate(frame, "input", "TERMBELOP")


def test_the_readme_example_runs_as_it_stands(tmp_path):
    readme = (Path(__file__).resolve().parents[2] / "README.md").read_text(encoding="utf-8")
    after = readme.split("<!-- dask-eksempel", 1)[1]
    block = after.split("```python\n", 1)[1].split("```", 1)[0]
    code = "\n".join(line[3:] if line.startswith("   ") else line for line in block.splitlines())
    run = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert "Int64" in run.stdout and "datetime64[ns]" in run.stdout
    written = pd.read_csv(tmp_path / "resultater.csv")
    texts = list(written["input"])
    for i, text in enumerate(texts):
        if "FOO" in text:
            assert written["feilkode"][i] == 200 and pd.isna(written["TERMBELOP"][i])
            continue
        loan = mirvo.Loan(text)
        assert written["TERMBELOP"][i] == loan.result("TERMBELOP")
        assert written["EFFRNT"][i] == loan.result("EFFRNT")
        assert written["INFRDTO"][i] == loan.result("INFRDTO").isoformat()

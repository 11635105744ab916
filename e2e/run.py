"""Runs one end-to-end scenario on a private X desktop.

    run.py <scenario> --build-dir DIR --tools-dir DIR --artefacts DIR [--keep]

The screenshots and logs of a run go to <artefacts>/<scenario>/. They are
removed when the run passes (unless --keep) and kept, with a last screenshot
of the whole screen, when it fails; the folder is printed either way.
"""

import argparse
import importlib
import os
import shutil
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, Skip  # noqa: E402

SKIPPED = 77  # CTest's SKIP_RETURN_CODE of the runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('scenario')
    parser.add_argument('--build-dir', required=True)
    parser.add_argument('--tools-dir', required=True)
    parser.add_argument('--artefacts', required=True)
    parser.add_argument('--keep', action='store_true')
    options = parser.parse_args()

    scenario = importlib.import_module('scenario_' + options.scenario)
    desktop = Desktop(options.scenario, options.build_dir, options.artefacts, options.tools_dir,
                      screen=getattr(scenario, 'SCREEN', None))
    started = time.monotonic()
    passed = False
    try:
        desktop.install()
        scenario.run(desktop)
        passed = True
    except Skip as reason:
        shutil.rmtree(desktop.artefacts, ignore_errors=True)
        print('%s: skipped: %s' % (options.scenario, reason))
        return SKIPPED
    except Exception:
        traceback.print_exc()
        desktop.shot('at-failure')
        print('on screen at the failure:', desktop.describe())
    finally:
        desktop.close()
    print('%s: %s in %.1f s' % (options.scenario, 'passed' if passed else 'FAILED', time.monotonic() - started))
    if passed and not options.keep:
        shutil.rmtree(desktop.artefacts, ignore_errors=True)
    else:
        print('screenshots and logs kept in', desktop.artefacts)
    return 0 if passed else 1


if __name__ == '__main__':
    sys.exit(main())

// Put first in the Node test module: the module's environment is the Node process's, so the tests
// see GTEST_* (sharding), TMPDIR and the rest as they do on the desktop.
Module["preRun"] = (Module["preRun"] || []).concat(() => Object.assign(ENV, process.env));

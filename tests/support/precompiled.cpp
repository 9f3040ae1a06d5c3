// The headers a folder of tests shares are precompiled with this empty file;
// the tests of that folder reuse them.

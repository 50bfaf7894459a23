// The unit that makes the test programs' precompiled GoogleTest header (see CMakeLists.txt).
// It has no code of its own.

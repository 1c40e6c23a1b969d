// The source the shared GoogleTest header is compiled for.

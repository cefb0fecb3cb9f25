/* The shared library is assembled from the static modules; this file only
   gives the target a source of its own. */
int vexLibraryAnchor;

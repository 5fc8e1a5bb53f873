// Placeholder until the viewer lands.

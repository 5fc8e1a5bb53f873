// Placeholder until the scene core lands.

// The scene core lands here.

// Node classes land with their behaviour.

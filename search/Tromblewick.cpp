// placeholder until the real unit lands

#pragma once
// Puts the robots.txt editor into the table of calls across features.
void RegisterRobotsTools();

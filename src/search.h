// Search driver.
#pragma once

// Searches the problem set up by read_problem and reports the result.
void run_search();

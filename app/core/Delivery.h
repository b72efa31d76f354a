#pragma once

// How the last transcript reached the user.
enum class Delivery { none, pasted, copiedOnly, shownInWindow, copiedFromFile };

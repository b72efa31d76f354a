#pragma once

// How a voice meter draws its bars: separate rounded bars, or one smooth mirrored ribbon.
enum class VoiceMeterStyle { bars, ribbon };

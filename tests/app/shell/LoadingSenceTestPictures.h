#pragma once
// The pictures the loading screen asks for, in the order it asks for them, written out here on
// their own so that the tests do not take the list from the code they check.
#include <string>
#include <vector>

namespace loadingtest {

// Every picture the loading screen asks for.
inline const std::vector<std::string>& expectedPictures() {
    static const std::vector<std::string> names = {
        "btn_exit.png",
        "btn_fallback.png",
        "btn_main.png",
        "btn_next.png",
        "btn_prev.png",
        "btn_retry.png",
        "btn_sound_close.png",
        "btn_sound_open.png",
        "btn_start.png",
        "btn_start1.png",
        "ball.png",
        "ball_selected.png",
        "game_gate.png",
        "game_time.png",
        "game_top.png",
        "gatebg.png",
        "menubg.png",
        "progess.png",
        "progessbg.png",
        "resultbg.png",
        "resultbg_fail.png",
        "resultbg_finish.png",
        "resultbg_success.png",
        "sunshine.png",
        "yszc_bg.png",
        "yszc_btn_cancel.png",
        "yszc_btn_ok.png",
        "yszc_showbtn1.png",
        "yszc_showbtn2.png",
        "yszc_blackbg.png",
        "yszc_btn_back.png",
        "yszc_btn_second_exit.png",
        "yszc_btn_second_ok.png",
        "yszc_btn_second_base.png",
        "bigboom_1.png",
        "bigboom_2.png",
        "bigboom_3.png",
        "fog_1.png",
        "star_ani1.png",
        "fog_2.png",
        "star_ani2.png",
        "fog_3.png",
        "star_ani3.png",
        "fog_4.png",
        "star_ani4.png",
        "title_1.png",
        "title_2.png",
        "title_3.png",
        "title_4.png",
        "title_5.png",
        "title_6.png",
        "title_7.png",
    };
    return names;
}

}  // namespace loadingtest

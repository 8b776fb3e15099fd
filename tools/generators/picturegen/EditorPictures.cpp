// The editors' pictures. Every strip stacks its frames top to bottom; the
// frame order is the order in which the widget's picture setter takes them.
//
// file                                size        frames  frame order                        used by
// ---- dialog frame and its windows --------------------------------------------------------------------------
// dialog_upper_banner.png             610 x 95    1                                          dialog frame
// dialog_bottom_banner.png            610 x 48    1                                          dialog frame
// dialog_main_background.png          1000 x 1000 1       plain white                        dialog frame
// dialog_logo.png                     300 x 80    1                                          dialog frame, logo button
// dialog_social_1.png .. _4.png       32 x 32     1       one per social button, in order    dialog frame
// update_dialog_background.png        1108 x 868  1       shown at half size                 update dialog,
//                                                                                            simulation interface
// update_button.png                   112 x 26    2       normal, highlighted                update dialog buttons
// ---- simulation interface ----------------------------------------------------------------------------------
// simulation_background.png           1990 x 1020 1                                          simulation interface
// compare_button.png                  109 x 33    4       off, on, off pressed, on pressed   "Compare"
// save_button.png                     109 x 32    2       off, on                            "Save Button"
// convert_button.png                  124 x 26    2       normal, down                       "Convert"
// online_indicator.png                182 x 75    1                                          "Online Component"
// offline_indicator.png               182 x 75    1                                          "Online Component"
// gui_size_button_0.png .. _2.png     43 x 29     4       off, on, off pressed, on pressed   "Size Button" 0..2
// menu_button.png                     123 x 31    2       off, on                            "Infos Button"
// vendaria_button.png                 167 x 70    2       off, on                            "Vendaria Button"
// vendaria_button_pressed.png         166 x 69    2       off pressed, on pressed            "Vendaria Button"
// ---- channel editor ----------------------------------------------------------------------------------------
// switch_onoff.png                    57 x 28     4       off, on, off pressed, on pressed   on/off switches 3, 9,
//                                                                                            47..52 (set A)
// eq_onoff_button.png                 61 x 34     4       off, on, off pressed, on pressed   "EQ OnOff"
// eq_expand_button.png                42 x 37     4       off, on, off pressed, on pressed   "EQ Expand"
// exciter_onoff_button.png            88 x 34     4       off, on, off pressed, on pressed   "Exciter OnOff"
// comp_onoff_button.png               88 x 34     4       off, on, off pressed, on pressed   "Comp OnOff"
// reverb_onoff_button.png             88 x 34     4       off, on, off pressed, on pressed   "Rev OnOff"
// toggle_switch.png                   31 x 57     2       position 0 (down), 1 (up)          pentode, link,
//                                                                                            front/back switches
// eq_switch_positions.png             58 x 36     3       positions A, B, C                  EQ mode, low and high
//                                                                                            type switches
// power_amp_model_0.png .. _7.png     140 x 140   1       one per tube model, in model order "pwAmpMenuComponent"
// eq_background_guitar.png            491 x 681   1                                          "Eq Background Image"
// eq_background_bass.png              491 x 681   1                                          "Eq Background Image"
// eq_background_parametric.png        491 x 681   1                                          "Eq Background Image"
// eq_expanded.png                     491 x 681   1                                          "eq expanded image"
// cab_header.png                      524 x 108   1                                          "Header Component"
// cart_button.png                     86 x 77     6       normal, over, down, and the same   "Add Remove cart
//                                                         three when on                      Button"
// checkout_button.png                 86 x 77     3       normal, over, down                 "Vendaria check out
//                                                                                            Button"
// view_cart_button.png                86 x 77     3       normal, over, down                 "View cart Button"
// info_button.png                     45 x 44     3       normal, over, down                 "info Button"
// info_back_button.png                30 x 30     3       normal, over, down                 "info back Button"
// favourite_button.png                41 x 40     6       normal, over, down, and the same   "Add Remove Fav Button"
//                                                         three when on
// cab_details_background.png          524 x 405   1                                          "Cab details
//                                                                                            background image"
// cab_details_default.png             326 x 346   1                                          details picture
// filter_separation.png               175 x 105   1                                          "filter separation
//                                                                                            image"
// search_clear.png                    19 x 19     1                                          "clear Button"
// search_magnifier.png                30 x 24     1                                          "clear Button"
// wait_spinner.png                    64 x 64     31      (drawn with the toolkit's pictures) "Wait Icon"
// arrow_left.png                      15 x 17     1                                          arrows 0, 2, 4
// arrow_right.png                     15 x 17     1                                          arrows 1, 3, 5
// store_badge_computer.png            260 x 64    1       first badge picture                "Studio Vendaria Cab"
// store_badge_online.png              260 x 64    1       second badge picture               "Studio Vendaria Cab"
// store_help.png                      24 x 24     1                                          "Studio Vendaria Help"
// cabinet_menu_online_icon.png        32 x 32     1                                          cabinet menu items
//                                                                                            of online cabinets
// cab_default_front.png               341 x 360   1                                          default front picture
// cab_default_back.png                341 x 360   1                                          default back picture
// cab_default_thumb.png               136 x 144   1                                          default thumbnail
// user_impulse_thumb.png              136 x 144   1                                          user impulse thumbnail
// impulse_room.png                    522 x 408   1                                          picture behind a user
//                                                                                            impulse's curve
// mic_large_0.png .. _3.png           128 x 128   1       by picture type 0..3               "micMenuComponent"
// mic_small_0.png .. _3.png           60 x 60     1       by picture type 0..3               microphone records
// ---- microphone positioner ---------------------------------------------------------------------------------
// room_0_studio_a.png .. room_8_custom.png  524 x 405  1  one per reverb room, in room order  positioner background
// positioner_overlay.png              524 x 405   1                                          positioner overlay
// mic_stand.png                       129 x 109   1       rows 0..62, 63 (stretched), 64..  positioner stand
// positioner_mic_0.png, _2, _4        60 x 60     1       positioner microphone index        positioner
// positioner_mic_1.png, _3, _5        128 x 128   1       positioner microphone index (5 also serves 6)
// ---- mixer -------------------------------------------------------------------------------------------------
// mixer_pair_background_50.png        816 x 57    1       pair row at GUI scale 0.5          mixer
// mixer_pair_background_75.png        1224 x 84   1       pair row at GUI scale 0.75         mixer
// mixer_pair_background_100.png       1632 x 112  1       pair row at GUI scale 1.0          mixer
// mixer_selection.png                 760 x 104   1                                          mixer, selected line
// mixer_line_number.png               26 x 52     1       frame over the two digits          mixer, every line
// mixer_onoff.png                     46 x 46     4       off, on, off pressed, on pressed   "OnOff instance: "
// mixer_mute.png                      54 x 28     4       off, on, off pressed, on pressed   "Mute instance: "
// mixer_solo.png                      54 x 28     4       off, on, off pressed, on pressed   "Solo instance: "
// mixer_stage_0.png .. _5.png         48 x 28     4       off, on, off pressed, on pressed   stage switches 0..5
// mixer_insert.png                    40 x 24     2       off, on                            "Add line: "
// mixer_delete.png                    40 x 24     2       off, on                            "Remove line: "
// mixer_link.png                      56 x 30     2       off, on                            "Link line: "
#include "EditorPictureStyle.h"

void addEditorPictures (std::vector<PictureSpec>& pictures)
{
    editorpictures::addDialogPictures (pictures);
    editorpictures::addSimulationPictures (pictures);
    editorpictures::addChannelPictures (pictures);
    editorpictures::addPositionerPictures (pictures);
    editorpictures::addMixerPictures (pictures);
    editorpictures::addUpdatePictures (pictures);
    editorpictures::addStorePictures (pictures);
    editorpictures::addStorePreviewPictures (pictures);
    editorpictures::addAccountPictures (pictures);
    editorpictures::addArcadePictures (pictures);
    editorpictures::addArcadeBrowserPictures (pictures);
}

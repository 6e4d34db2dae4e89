# Embedded artwork and fonts, compiled into the plug-in as BinaryData
# (data pointer and byte size per file; names follow the file names, so
# "KB1.png" is BinaryData::KB1_png). The pictures are drawn by the artwork
# tool in tools/artwork; the fonts are Inter Display from Debian's
# fonts-inter package (SIL Open Font License, see resources/fonts/copyright).
set(Q738_RESOURCE_FILES
    resources/images/BTN_meter_mode_IN.png
    resources/images/BTN_meter_mode_OUT.png
    resources/images/ICONX_freq_spec.png
    resources/images/ICON_03_delta.png
    resources/images/ICON_08_save.png
    resources/images/ICON_12_save_as.png
    resources/images/ICON_Close_BTN.png
    resources/images/ICON_Punch.png
    resources/images/ICON_arrow_LEFT.png
    resources/images/ICON_arrow_RIGHT.png
    resources/images/ICON_bypass.png
    resources/images/ICON_dual_mono.png
    resources/images/ICON_menu.png
    resources/images/ICON_os.png
    resources/images/ICON_phase.png
    resources/images/ICON_state_copy.png
    resources/images/ICON_state_switch.png
    resources/images/KB1.png
    resources/images/KB2.png
    resources/images/KB3.png
    resources/images/KB4.png
    resources/images/KM1.png
    resources/images/KM2.png
    resources/images/KNB_SCRW.png
    resources/images/KS1.png
    resources/images/KS2.png
    resources/images/LED_blue.png
    resources/images/LED_green.png
    resources/images/PCT_flt_hicut.png
    resources/images/PCT_flt_locut.png
    resources/images/PCT_hpf_hammer_mode.png
    resources/images/PCT_hpf_hammer_mode_hold.png
    resources/images/PCT_mode.png
    resources/images/PCT_shelf_high.png
    resources/images/PCT_shelf_low.png
    resources/images/PCT_step.png
    resources/images/Q_button.png
    resources/images/Q_zoom.png
    resources/images/SL1D.png
    resources/images/SL1L.png
    resources/images/SL2D.png
    resources/images/SL2L.png
    resources/images/SL3D.png
    resources/images/SL3L.png
    resources/images/SL4D.png
    resources/images/SL4L.png
    resources/images/SL5D.png
    resources/images/SL5L.png
    resources/images/SL6D.png
    resources/images/SL6L.png
    resources/images/SL7D.png
    resources/images/SL7L.png
    resources/images/SL8D.png
    resources/images/SL8L.png
    resources/images/SL9D.png
    resources/images/SL9L.png
    resources/images/S_button.png
    resources/images/S_button_DRK.png
    resources/images/_Q738_background.png
    resources/images/_Q738_background_long.png
    resources/images/logo.png
    resources/images/xOVER1.png
    resources/images/xOVER2.png
    resources/images/xOVER3.png
    resources/images/xOVER4.png
    resources/fonts/InterDisplay-Medium.otf
    resources/fonts/InterDisplay-Regular.otf
    resources/fonts/InterDisplay-SemiBoldItalic.otf)

list(TRANSFORM Q738_RESOURCE_FILES PREPEND "${CMAKE_SOURCE_DIR}/")

juce_add_binary_data(Q738Resources
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${Q738_RESOURCE_FILES})

target_link_libraries(Q738Tavenu PUBLIC Q738Resources)

/*
 * Defines each identifier as one inline object, so the files that include this header share a
 * single instance of each string. The compiler catches a misspelt constant but not a changed text:
 * code or stored data that still holds the old text simply stops matching. Take texts from these
 * constants rather than building them from the constant's name, since the two do not follow one
 * pattern.
 */
#pragma once

#include <juce_core/juce_core.h>

// Every identifier string of the plug-in, in one place. Code compares
// identifiers by their text.
namespace ids
{
// clang-format off
// Parameters, in layout order.
inline const juce::String infodump  { "ov_q738_infodump_btn" };
inline const juce::String bypass    { "ov_q738_bypass_btn" };
inline const juce::String polarity  { "ov_q738_pol_btn" };
inline const juce::String os        { "ov_q738_os_btn" };
inline const juce::String eq1act    { "ov_q738_eq1act_btn" };
inline const juce::String eq2act    { "ov_q738_eq2act_btn" };
inline const juce::String eq3act    { "ov_q738_eq3act_btn" };
inline const juce::String eq4act    { "ov_q738_eq4act_btn" };
inline const juce::String lbstp     { "ov_q738_lbstp_btn" };
inline const juce::String lmbstp    { "ov_q738_lmbstp_btn" };
inline const juce::String mhbstp    { "ov_q738_mhbstp_btn" };
// The part hbstp also occurs inside mhbstp, as hbtype does inside mhbtype, so a search for the
// bare part finds two bands. Compare the whole text.
inline const juce::String hbstp     { "ov_q738_hbstp_btn" };
inline const juce::String eq1freq   { "ov_q738_eq1freq_sldr" };
inline const juce::String eq2freq   { "ov_q738_eq2freq_sldr" };
inline const juce::String eq3freq   { "ov_q738_eq3freq_sldr" };
inline const juce::String eq4freq   { "ov_q738_eq4freq_sldr" };
inline const juce::String eq1gain   { "ov_q738_eq1gain_sldr" };
inline const juce::String eq2gain   { "ov_q738_eq2gain_sldr" };
inline const juce::String eq3gain   { "ov_q738_eq3gain_sldr" };
inline const juce::String eq4gain   { "ov_q738_eq4gain_sldr" };
inline const juce::String hammeractv{ "ov_q738_hammeractv_btn" };
inline const juce::String voicing   { "ov_q738_voicing_sldr" };
inline const juce::String hpactv    { "ov_q738_hpactv_btn" };
inline const juce::String hpf       { "ov_q738_hpf_sldr" };
inline const juce::String lpactv    { "ov_q738_lpactv_btn" };
// The ending differs from that of hpf, which has _sldr, so it cannot be inferred from the
// neighbouring filter.
inline const juce::String lpf       { "ov_q738_lpf_btn" };
inline const juce::String trgain    { "ov_q738_trgain_btn" };
inline const juce::String outgain   { "ov_q738_outgain_btn" };
inline const juce::String lbtype    { "ov_q738_lbtype_sldr" };
inline const juce::String lmbtype   { "ov_q738_lmbtype_sldr" };
inline const juce::String mhbtype   { "ov_q738_mhbtype_sldr" };
inline const juce::String hbtype    { "ov_q738_hbtype_sldr" };
inline const juce::String lsactv    { "ov_q738_lsactv_btn" };
inline const juce::String lsfreq    { "ov_q738_lsfreq_sldr" };
// The texts of the two shelf gains do not mirror their constants: lsgain holds "lsfgain", while
// the text containing "lsgain" belongs to hsgain. They are still distinct, so a lookup through the
// constants finds one entry each.
inline const juce::String lsgain    { "ov_q738_lsfgain_sldr" };   // LS gain
inline const juce::String hsactv    { "ov_q738_hsactv_btn" };
inline const juce::String hsfreq    { "ov_q738_hsfreq_sldr" };
inline const juce::String hsgain    { "ov_q738_lsgain_sldr" };    // HS gain
inline const juce::String mix       { "ov_q738_mix_sldr" };
inline const juce::String dualmono  { "ov_q738_dualmono_btn" };
// Begins with the same characters as hpf ("ov_q738_hpf"), so a prefix test for that one would
// match this one too.
inline const juce::String hpfpos    { "ov_q738_hpfpos_btn" };

// GUI-only stepped-frequency sliders (component names, not parameters).
inline const juce::String eq1stpfreq { "ov_q738_eq1stpfreq_sldr" };
inline const juce::String eq2stpfreq { "ov_q738_eq2stpfreq_sldr" };
inline const juce::String eq3stpfreq { "ov_q738_eq3stpfreq_sldr" };
inline const juce::String eq4stpfreq { "ov_q738_eq4stpfreq_sldr" };

// Transformer voicing values that each chain dispatches to itself when prepared.
inline const juce::String txemutype { "ov_q738_txemutype_sldr" };
// Shares its first 13 characters with txemutype. Only a comparison of the full text separates
// them.
inline const juce::String txemu     { "ov_q738_txemu_sldr" };

// Settings keys ("EXTRA" children of the state tree).
inline const juce::String presetname    { "ov_q738_presetname" };
inline const juce::String presetindex   { "ov_q738_presetindex" };
inline const juce::String reddotstate   { "ov_q738_reddotstate" };
inline const juce::String version       { "ov_q738_version" };
inline const juce::String wwidth        { "ov_q738_wwidth" };
inline const juce::String wheight       { "ov_q738_wheight" };
inline const juce::String glbl          { "ov_q738_glbl_btn" };
inline const juce::String iometermode   { "ov_q738_iometermode_btn" };
inline const juce::String iirrange      { "ov_q738_iirrange_sldr" };
// This key and the next two start with ov_q560_, unlike the other keys, so a filter on the prefix
// ov_q738_ would pass over them.
inline const juce::String plotter       { "ov_q560_plotter_btn" };
inline const juce::String inplot        { "ov_q560_inplot_btn" };
inline const juce::String outplot       { "ov_q560_outplot_btn" };

// Product, file and tree constants.
inline const juce::String productName     { "Q738 Tavenu" };
inline const juce::String companyName     { "Orvane" };
// Shown in the About box after the word "Version".
inline const juce::String versionText     { "1.6.4" };
inline const juce::String presetExtension { ".Q738Preset" };
// Computed from the string when the program starts, so it must stay below presetExtension. The dot
// counts: dropping 11 characters from "Default.Q738Preset" (18) leaves "Default" (7).
inline const int presetExtensionLength = presetExtension.length();  // 11
inline const juce::String stateType       { "Q738" };
inline const juce::String extraTag        { "EXTRA" };
inline const juce::String paramTag        { "PARAM" };
inline const juce::String defaultPresetName { "Default" };

// Sentinel texts of the settings readers.
inline const juce::String missingInState  { "Invalid Tree!!" };
// Differs from missingInState in more than the space, so a test for one sentinel does not
// recognise the other.
inline const juce::String missingInPreset { "InvalidTree" };
// clang-format on
} // namespace ids

# kelvo_strict_warnings(target): our own code compiles with the framework's recommended
# warnings and optimisation, and any warning fails the build. The framework's headers reach
# our code as system headers (see KelvoJuce.cmake), so only our own lines are judged.
function(kelvo_strict_warnings target)
    target_link_libraries(${target} PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
    target_compile_options(${target} PRIVATE -Werror)
endfunction()

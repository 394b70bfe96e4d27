# The chain benchmark runs the block libraries through the simulation host:
# on top of what the benchmark folder gives every *_bench.cpp, it links the
# chain and finds the block libraries and the example rule files. Run at the
# end of the top directory, when the benchmark targets exist.
function(vokt_wire_chain_bench)
  if(TARGET chain_bench)
    target_link_libraries(chain_bench PRIVATE vokt_chain)
    target_compile_definitions(chain_bench PRIVATE VOKT_MEX_DIR="${VOKT_MEX_DIR}"
      VOKT_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
    add_dependencies(chain_bench bekrin pomtel gastur dulmat defuzzyfication)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vokt_wire_chain_bench)

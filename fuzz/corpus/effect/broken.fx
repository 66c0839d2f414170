// The fragment stage of pass 1 names an undeclared variable on line 17.
#technique T
#common
uniform vec4 g_color;

#pass 0
#vertex
void main() { gl_Position = vec4(0.0); }
#fragment
out vec4 c;
void main() { c = g_color; }
#pass 1
#vertex
void main() { gl_Position = vec4(0.0); }
#fragment
out vec4 c;
void main() { c = undeclaredColour; }
